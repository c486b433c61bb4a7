/*
 * Builds an https address from a host and a path, then parses it and gives it out only if the host
 * came through unchanged.
 */
#include "clientkit/session/server_pages.hpp"

#include <QHostAddress>

namespace velmorin {

std::optional<QUrl> serverPage(std::string_view host, std::string_view path) {
    QString name = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // "example.org:8080" has a colon too but is no IPv6 address, so it stays unbracketed and its
    // port gets it refused below.
    const bool bareIPv6 = name.contains(u':') && !name.startsWith(u'[') &&
                          QHostAddress(name).protocol() == QAbstractSocket::IPv6Protocol;
    if (bareIPv6) {
        name = u'[' + name + u']';
    }
    const QUrl url(QStringLiteral("https://") + name +
                       QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() != -1 || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    // `QUrl::host()` gives an IPv6 address without its brackets, so they come off here before the
    // comparison.
    QString expected = name;
    if (expected.startsWith(u'[') && expected.endsWith(u']')) {
        expected = expected.mid(1, expected.size() - 2);
    }
    // A host of "example.org/x" parses as "example.org", which differs, so no page is given.
    if (url.host().compare(expected, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return url;
}

} // namespace velmorin
