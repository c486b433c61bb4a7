/*
 * Answers the main window's questions from the values passed in and keeps no state, so calls may
 * come in any order. The connection's state picks the content, a URL picks its receiver, and the
 * pending questions are reduced to one sheet. Two helpers build the text that names conversation
 * windows.
 */
#include "app/shell/main_window_rules.hpp"

#include "protocol/packages/skins/skins.hpp"
#include "protocol/packages/sounds/sound_packs.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QFileInfo>

namespace velmorin {

MainWindowRules::Content MainWindowRules::contentFor(ConnectionStatus::State state) {
    switch (state) {
    case ConnectionStatus::State::signedOn:
    case ConnectionStatus::State::reconnecting:
        return Content::buddyList;
    case ConnectionStatus::State::signedOff:
    case ConnectionStatus::State::connecting:
        return Content::signOn;
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new state is left out above.
    return Content::signOn;
}

MainWindowRules::Destination MainWindowRules::destinationOf(const QUrl& url) {
    if (url.isLocalFile()) {
        // Only the text after the last dot counts, and the file is not read. Just this side is
        // lowered, so the extension constants must be lower case themselves.
        const std::string extension = QFileInfo(url.toLocalFile()).suffix().toLower().toStdString();
        if (extension == SoundPacks::fileExtension) {
            return Destination::soundPackInstaller;
        }
        if (extension == Skins::fileExtension) {
            return Destination::skinInstaller;
        }
    }
    return Destination::sessionLink;
}

std::string MainWindowRules::lowerCased(const std::string& name) {
    return unicode::lowercased(name);
}

std::string MainWindowRules::outsideConversation(const QUuid& account, const std::string& name) {
    // Only the account part is raised; the name keeps its case, so "Bob" gives "…/Bob" and "bob"
    // another key.
    return account.toString(QUuid::WithoutBraces).toUpper().toStdString() + "/" + name;
}

MainWindowRules::Sheet MainWindowRules::sheetFor(const std::optional<TrustPrompt>& trust,
                                                 const std::vector<BuddyRequest>& requests,
                                                 const std::optional<std::string>& notice) {
    if (trust) {
        return {Sheet::Kind::trust, trust->id.toString().toStdString()};
    }
    if (!requests.empty()) {
        // The number identifies the request, so others queuing behind the first leave the answer
        // equal to the previous one.
        return {Sheet::Kind::buddyRequest, std::to_string(requests.front().number)};
    }
    if (notice) {
        return {Sheet::Kind::notice, *notice};
    }
    return {};
}

} // namespace velmorin
