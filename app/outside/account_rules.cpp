/*
 * Turns account and connection state into the pane's wording, and the sheet's fields into a stored
 * account, keeping no state of its own. For a row, statusLine and offersSignOff read the
 * connection, which may be null. For the sheet, serverFor picks the server choice, notYet names
 * the first obstacle, and saved and passwordToSave produce what is stored. notYet should have
 * returned none before saved is used, since saved does not report bad input.
 */
#include "app/outside/account_rules.hpp"

#include "app/outside/network_rules.hpp"
#include "app/widgets/text/std_text.hpp"
#include "build_info.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {

// Only the build's own https address is ever opened, so no other text can become a link here.
std::optional<QUrl> DedeSite::address() {
    // Strict mode turns malformed text into an invalid URL instead of repairing it. QUrl
    // lower-cases the scheme, so the comparison below also accepts "HTTPS".
    const QUrl url(qs(build_info::dedeSite), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QString> DedeSite::host() {
    const auto url = address();
    if (!url) {
        return std::nullopt;
    }
    return url->host();
}

// The pane.

Sentence AccountRules::statusLine(const NetworkConnection::State* state, bool autoSignOn, bool invisible,
                                  const std::optional<std::string>& away) {
    using Kind = NetworkConnection::State::Kind;
    // A missing connection reads as offline, so the row then speaks of automatic sign-on or being
    // signed off.
    const Kind kind = state != nullptr ? state->kind : Kind::offline;
    switch (kind) {
    case Kind::connecting:
    case Kind::failed:
        // The connection's own sentence, what the network said (a sign-off's reason) a piece of it.
        return state->text;
    case Kind::offline:
        return autoSignOn ? "Signs on with Velmorin" : "Signed off";
    case Kind::online:
        // Invisible wins over away: with both set, the line mentions only the former.
        if (invisible) {
            return "Signed on, invisible";
        }
        return away ? "Signed on, away" : "Signed on";
    }
    return {};
}

Sentence AccountRules::statusLine(const NetworkAccount& account, const NetworkConnection* connection) {
    if (connection == nullptr) {
        return statusLine(nullptr, account.autoSignOn, false, std::nullopt);
    }
    return statusLine(&connection->state(), account.autoSignOn, connection->invisible(),
                      connection->awayMessage());
}

bool AccountRules::offersSignOff(const NetworkConnection* connection) {
    return connection != nullptr && connection->isSignedOnOrTrying();
}

std::string AccountRules::pluginsFooter(const std::optional<QString>& siteHost) {
    const std::string site = siteHost ? " (" + siteHost->toStdString() + ")" : "";
    return "Sign on to AIM revival networks like DEDE" + site +
           " alongside Velmorin, with your AIM buddies at the bottom of your buddy list. Turned off, "
           "Velmorin makes "
           "no AIM connections, and its accounts and menus are hidden.";
}

// The sheet.

bool AccountSheetRules::offersDede(std::string_view dedeHost) {
    return !dedeHost.empty();
}

AccountSheetRules::Server AccountSheetRules::serverFor(const std::string& host, std::string_view dedeHost) {
    // The first test matters: without it a blank host would match a blank login host, and the
    // account would count as DEDE in a build that does not offer it.
    return offersDede(dedeHost) && unicode::caseInsensitiveEqual(host, dedeHost) ? Server::dede
                                                                                 : Server::other;
}

QString AccountSheetRules::dedeChoice(const std::optional<QString>& siteHost) {
    return siteHost ? QStringLiteral("DEDE (") + *siteHost + u')' : QStringLiteral("DEDE");
}

QString AccountSheetRules::portAfterSwitch(const QString& portText, AIMProtocol from, AIMProtocol to) {
    // Compares the text, not the number: the old default typed with a leading zero counts as the
    // user's own port and stays.
    if (portText == QString::number(AIMProtocols::defaultPort(from))) {
        return QString::number(AIMProtocols::defaultPort(to));
    }
    return portText;
}

// "80" and "+80" give 80 and "-0" gives 0, while "-5", "65536" and " 80" give none.
std::optional<uint16_t> AccountSheetRules::readPort(const QString& text) {
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        at = 1;
    }
    // Catches both an empty text and a lone sign, which have no digit to read.
    if (at == text.size()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        // Checked after each digit, so value is at most 65535 before the next step and at most
        // 655359 after it. A long run of digits therefore cannot wrap around, and leading zeros do
        // no harm.
        if (value > 65535) {
            return std::nullopt;
        }
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<std::string_view> AccountSheetRules::notYet(const Fields& fields) {
    if (OutsideText::trimmedSpaces(fields.screenName).isEmpty()) {
        return noNameText;
    }
    // Only a new account needs a password; for a stored one an empty field means no change, as
    // passwordToSave has it.
    if (fields.isNew && fields.password.isEmpty()) {
        return noPasswordText;
    }
    // saved fills in host and port itself for DEDE, so whatever those two fields hold must not
    // block saving.
    if (fields.server == Server::dede) {
        return std::nullopt;
    }
    if (OutsideText::trimmedSpaces(fields.host).isEmpty()) {
        return noHostText;
    }
    if (!readPort(fields.port)) {
        return badPortText;
    }
    return std::nullopt;
}

NetworkAccount AccountSheetRules::saved(NetworkAccount account, const Fields& fields,
                                        std::string_view dedeHost) {
    account.screenName = OutsideText::trimmedSpaces(fields.screenName).toStdString();
    switch (fields.server) {
    case Server::other:
        account.host = OutsideText::trimmedSpaces(fields.host).toStdString();
        // An unreadable port leaves the account's earlier one in place.
        account.port = readPort(fields.port).value_or(account.port);
        break;
    case Server::dede:
        account.host = std::string(dedeHost);
        // The port follows the protocol already in the account; Fields carries none, so the caller
        // has to set kind before calling.
        account.port = AIMProtocols::defaultPort(account.kind);
        break;
    }
    return account;
}

std::optional<std::string> AccountSheetRules::passwordToSave(const QString& password) {
    if (password.isEmpty()) {
        return std::nullopt;
    }
    // Passed on exactly as typed, unlike the screen name and host: spaces at either end may belong
    // to a password.
    return password.toStdString();
}

std::string AccountSheetRules::title(bool isNew) {
    return isNew ? "Add an AIM Account" : "AIM Account";
}

std::string AccountSheetRules::passwordPlaceholder(bool isNew) {
    return isNew ? "" : "Saved in your keyring";
}

} // namespace velmorin
