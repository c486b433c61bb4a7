/*
 * Builds a code's join link on the session's host, and falls back to the bare code where no link
 * can be made.
 */
#include "app/admin/admin_links.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/session/server_pages.hpp"

#include <QUrl>

namespace velmorin::AdminLinks {

std::optional<QString> joinLink(const std::optional<std::string>& host, const std::string& code) {
    // Percent-encoding leaves dots as they are, so these two codes must be turned away here.
    if (!host || code.empty() || code == "." || code == "..") {
        return std::nullopt;
    }
    // "a/b" becomes "a%2Fb", still one segment.
    const QByteArray segment = QUrl::toPercentEncoding(qs(code));
    const auto page = serverPage(*host, "/join/" + segment.toStdString());
    if (!page) {
        return std::nullopt;
    }
    return page->toString(QUrl::FullyEncoded);
}

QString copied(const std::optional<std::string>& host, const std::string& code) {
    return joinLink(host, code).value_or(qs(code));
}

} // namespace velmorin::AdminLinks
