#pragma once
// Join links of invite codes: https, the host the session signed on to (an IPv6 address in
// brackets), "/join/" and the code as one escaped path segment, so that no code can point the link
// elsewhere. A code of "." or ".." would be a directory step to a browser and gets no link.
#include <QString>

#include <optional>
#include <string>

namespace velmorin::AdminLinks {

std::optional<QString> joinLink(const std::optional<std::string>& host, const std::string& code);
// What "Copy" and "Copy Link" put on the clipboard: the link, or the code alone without one.
QString copied(const std::optional<std::string>& host, const std::string& code);

} // namespace velmorin::AdminLinks
