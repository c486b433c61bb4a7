#pragma once
// Pages the server keeps on the web ("/rules", "/privacy", "/recover"): https on the session's host,
// never its port. A bare IPv6 address is bracketed; a host that would not name exactly itself in the
// address gives no page.
#include <QUrl>

#include <optional>
#include <string_view>

namespace velmorin {

std::optional<QUrl> serverPage(std::string_view host, std::string_view path);

} // namespace velmorin
