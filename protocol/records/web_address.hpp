#pragma once
// The one test for addresses that the client fetches or opens from what others send (buddy icons,
// backdrops, prop pictures, profile pages): an absolute web address with a host, over https unless the
// caller explicitly allows plain http. Local files and every other scheme are refused.
#include <string_view>

namespace velmorin {

enum class WebSchemes { httpsOnly, httpOrHttps };

// True when the text parses (RFC 3986) as an absolute address with an allowed scheme (any letter case),
// a non-empty host and no user name or password.
bool isWebAddress(std::string_view text, WebSchemes schemes = WebSchemes::httpsOnly);

} // namespace velmorin
