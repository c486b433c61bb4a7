#pragma once
// What the Accounts pane and the outside-account sheet say and allow, decided without a widget: the
// row's state line, the server choice, the port that follows the protocol, whether the sheet can save
// and what it saves, and the DEDE web site this build names.
#include "clientkit/outside/network_connection.hpp"
#include "protocol/records/outside/network_account.hpp"
#include "protocol/records/sentence.hpp"

#include <QString>
#include <QUrl>

#include <optional>
#include <string>

namespace velmorin {

namespace DedeSite {
// The build's https address of the DEDE web site; none when the build names none or it is not https.
std::optional<QUrl> address();
// Its host, for "DEDE (…)" and "Get a DEDE screen name at …".
std::optional<QString> host();
} // namespace DedeSite

namespace AccountRules {

// The row's state line; `state` is none for an account without a connection.
Sentence statusLine(const NetworkConnection::State* state, bool autoSignOn, bool invisible,
                    const std::optional<std::string>& away);
Sentence statusLine(const NetworkAccount& account, const NetworkConnection* connection);
// "Sign Off" while signed on or trying, else "Sign On".
bool offersSignOff(const NetworkConnection* connection);

std::string pluginsFooter(const std::optional<QString>& siteHost);
inline constexpr std::string_view accountsFooter =
    "Passwords are kept in your keyring. AIM connections aren't encrypted (OSCAR servers like DEDE don't "
    "offer it), "
    "so use a password you don't use anywhere else.";

} // namespace AccountRules

namespace AccountSheetRules {

enum class Server { dede, other };

inline constexpr std::string_view hostPlaceholder = "aim.example.net";
inline constexpr std::string_view tocNote =
    "TOC is simpler than OSCAR: it can't tell you an IM got there, save one for a buddy who's signed off, or "
    "show "
    "buddies' away messages or icons. Use it for servers that only offer TOC.";

// DEDE when the host is the login host in any letter case; a build without a login host offers only
// another server.
Server serverFor(const std::string& host, std::string_view dedeHost);
bool offersDede(std::string_view dedeHost);
QString dedeChoice(const std::optional<QString>& siteHost);

// After a change of protocol: the new default port when the text was exactly the old default.
QString portAfterSwitch(const QString& portText, AIMProtocol from, AIMProtocol to);
// An optional sign, at least one decimal digit and nothing else, within 0–65535; "-" only on zero.
std::optional<uint16_t> readPort(const QString& text);

// What the sheet holds besides the account.
struct Fields {
    bool isNew = false;
    QString screenName;
    QString password;
    Server server = Server::dede;
    QString host;
    QString port;
};
// Why Add or Save is grey, the first thing missing; none when the sheet can be saved.
std::optional<std::string_view> notYet(const Fields& fields);
inline constexpr std::string_view noNameText = "Type the account's screen name.";
inline constexpr std::string_view noPasswordText = "Type the account's password.";
inline constexpr std::string_view noHostText = "Type the server's address.";
inline constexpr std::string_view badPortText = "Type the server's port, a number up to 65535.";
// The account as Add or Save stores it.
NetworkAccount saved(NetworkAccount account, const Fields& fields, std::string_view dedeHost);
// The password Add or Save passes: none for an empty field, which keeps the stored one.
std::optional<std::string> passwordToSave(const QString& password);

std::string title(bool isNew);
std::string passwordPlaceholder(bool isNew);

} // namespace AccountSheetRules

} // namespace velmorin
