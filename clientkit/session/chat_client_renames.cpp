// Members keep their number when they change their screen name: everything the session holds under
// the old name moves to the new one. The other side of that coin is a familiar name behind another
// account, which the identity check points out in the conversation.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/saved_passwords.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <memory>

namespace velmorin {
namespace {

constexpr std::string_view openIMsKey = "openIMs";
// The name last typed into the sign-on form.
constexpr std::string_view signOnNameKey = "screenName";

// Moves a room's occupant to the new name; false when the old name was not in the room.
bool renameOccupant(JoinedRoom& room, const std::string& oldKey, const std::string& newKey,
                    const std::string& to) {
    const auto occupant = room.occupants.find(oldKey);
    if (occupant == room.occupants.end()) {
        return false;
    }
    Occupant renamed = occupant->second;
    renamed.name = to;
    room.occupants.erase(occupant);
    room.occupants.insert_or_assign(newKey, renamed);
    return true;
}

} // namespace

void ChatClient::applyRename(int64_t number, const std::string& from, const std::string& to) {
    const std::string oldKey = unicode::lowercased(from);
    const std::string newKey = unicode::lowercased(to);
    const BuddyList::RenameReach reach = buddyList_->renameReach(number, oldKey);
    // Decided while the list still holds the old name.
    const bool ownsOld = ownsName(oldKey, number);
    if (!reach.buddy && !reach.talk) {
        // Another member's name: applied, it would hand their entry and talk to the number renamed.
        Log::session().info("rename of #" + std::to_string(number) + " from " + from +
                            " dropped: the name leads to #" + std::to_string(reach.other.value_or(0)));
        return;
    }
    if (reach.other) {
        Log::session().info(
            "rename of #" + std::to_string(number) + " from " + from +
            (reach.buddy ? ": the talk under the name stays with #" : ": the buddy under the name stays #") +
            std::to_string(*reach.other));
    }

    buddyList_->rename(number, from, to, reach);
    groupChats_->renameMember(number, to);

    if (oldKey != newKey) {
        // The new name is this member's now: a link left from when another member had it would lead
        // this member's conversation, and its drafts, to that other one.
        conversations_->changeRenamedKeys([&](RenamedKeys& renamed) {
            const bool unlinked = renamed.erase(newKey);
            return (reach.talk && moveConversation(number, ownsOld, from, to, renamed)) || unlinked;
        });
    }
    if (!reach.talk) {
        return;
    }

    if (conversations_->state().typing.contains(oldKey)) {
        conversations_->setTypingOf(oldKey, false);
        conversations_->setTypingOf(newKey, true);
    }

    std::vector<std::string> renamedIn;
    std::vector<std::string> peopleChangedIn;
    rooms_->changeRooms([&](JoinedRooms& rooms) {
        bool movedInRooms = false;
        for (auto& [roomKey, room] : rooms) {
            if (!renameOccupant(room, oldKey, newKey, to)) {
                continue;
            }
            peopleChangedIn.push_back(roomKey);
            if (const auto balloon = room.balloons.find(oldKey); balloon != room.balloons.end()) {
                RoomBalloon kept = balloon->second;
                room.balloons.erase(balloon);
                room.balloons.insert_or_assign(newKey, kept);
            }
            if (oldKey != newKey) {
                renamedIn.push_back(roomKey);
            }
            movedInRooms = true;
        }
        return movedInRooms;
    });
    for (const std::string& roomKey : peopleChangedIn) {
        rooms_->occupantsChangedIn(roomKey);
    }
    for (const std::string& roomKey : renamedIn) {
        // Unlike the IM line, this one has no full stop and stays out of the room's chat log.
        rooms_->showInRoom(
            roomKey, ChatLine::system(Sentence::outside(from) + " is now known as " + Sentence::outside(to)));
    }
}

bool ChatClient::moveConversation(int64_t number, bool ownsOld, const std::string& from,
                                  const std::string& to, RenamedKeys& renamed) {
    const std::string oldKey = unicode::lowercased(from);
    const std::string newKey = unicode::lowercased(to);
    bool relinked = false;
    // Both conversations are moved and read whole below, also one let go with its lines packed.
    conversations_->bringBack(oldKey);
    conversations_->bringBack(newKey);
    // Spelt before anything moves: a window following the move reads the name at once.
    if (conversations_->state().conversations.contains(oldKey) || conversations_->waits(oldKey)) {
        conversations_->nameRenamed(oldKey, to);
    }
    if (const auto moved = conversations_->state().conversations.find(oldKey);
        moved != conversations_->state().conversations.end()) {
        conversations_->markPrefilled(newKey);
        conversations_->moveLines(oldKey, newKey);
        renamed.put(oldKey, newKey);
        relinked = true;
    }
    // A conversation let go from memory while it waited has its lines in the log alone: they follow
    // too, moved before its note, whose new conversation reads them back.
    const bool waited = conversations_->waits(oldKey);
    conversations_->renameWaiting(oldKey, newKey, to);
    if (conversations_->state().conversations.contains(newKey) || waited) {
        Transcripts& logs = *environment_.services.transcripts;
        // Only the renamed account's lines go: another's logged under the old name stay with it, and so
        // do the older ones of no number unless the renamed account is the name's own.
        logs.renameConversation(account_->state().screenName, from, to, number, ownsOld);
        const ChatLine line =
            ChatLine::system(Sentence::outside(from) + " is now known as " + Sentence::outside(to) + ".");
        conversations_->appendLine(newKey, line);
        logs.record(line, imLog(newKey, to, number));
    }
    return relinked;
}

void ChatClient::applyMyRename(const std::string& from, const std::string& to) {
    const std::string oldKey = unicode::lowercased(from);
    const std::string newKey = unicode::lowercased(to);
    // Read before the name changes: a welcome for another account than the one typed moves nothing of its.
    const OwnKeyring own = ownKeyringAccounts();

    account_->setScreenName(to);
    if (credentials_) {
        credentials_->name = to;
        // The saved password moves to the new name below unless the keyring holds another's there; a
        // welcome later in this run files it where it is.
        if (unicode::caseInsensitiveEqual(credentials_->typedName, from)) {
            credentials_->typedName = to;
        }
    }
    if (auto saved = defaults_.stringListMap(openIMsKey)) {
        saved->erase(conversations_->state().imAccount);
        defaults_.set(openIMsKey, *saved);
    }
    conversations_->setImAccount(newKey + "@" + (credentials_ ? credentials_->host : std::string()));
    conversations_->saveOpenIMs();

    // The sign-on form follows to the new name, unless the member's password stays under the old one:
    // under the new name it would find another's.
    // So do the encryption keys: a rename is the server's word, and a name under which the keyring keeps
    // another account's password is that account's, whose sign-on must never find these keys its own.
    // And so does the account the session's state is kept for: the account's next welcome, for the new
    // name typed, keeps what it keeps now.
    const bool typedRenamed = credentials_ && unicode::caseInsensitiveEqual(credentials_->typedName, to);
    const auto number = account_->state().accountNumber;
    const std::string renamedAccount = typedRenamed && number ? welcomedAccount(*number) : std::string();
    const auto followForm = [this, from, to, typedRenamed, renamedAccount, signedOnAs = values_.lastAccount] {
        if (const auto typed = defaults_.string(signOnNameKey);
            typed && unicode::caseInsensitiveEqual(*typed, from)) {
            defaults_.set(signOnNameKey, to);
        }
        if (typedRenamed) {
            followRenameInEncryption(from, to);
        }
        if (!renamedAccount.empty() && values_.lastAccount == signedOnAs) {
            values_.lastAccount = renamedAccount;
        }
    };
    if (oldKey != newKey && credentials_) {
        auto keptApart = std::make_shared<bool>(false);
        inKeyring(
            "Your saved password couldn't be moved to your new name in your keyring.",
            [own, keptApart, from = Keychain::account(from, credentials_->host),
             to = Keychain::account(to, credentials_->host)] { *keptApart = !own.move(from, to); },
            {},
            [this, keptApart, followForm, movedFrom = Keychain::account(from, credentials_->host),
             movedTo = Keychain::account(to, credentials_->host)] {
                if (!*keptApart) {
                    if (SavedPasswords::recorded(defaults_, movedFrom)) {
                        SavedPasswords::record(defaults_, movedTo);
                    }
                    followForm();
                }
            });
    } else {
        followForm();
    }

    std::vector<std::string> renamedIn;
    std::vector<std::string> peopleChangedIn;
    rooms_->changeRooms([&](JoinedRooms& rooms) {
        bool movedInRooms = false;
        for (auto& [roomKey, room] : rooms) {
            if (!renameOccupant(room, oldKey, newKey, to)) {
                continue;
            }
            peopleChangedIn.push_back(roomKey);
            movedInRooms = true;
        }
        return movedInRooms;
    });

    buddyList_->forgetProfile(oldKey);

    if (oldKey != newKey) {
        environment_.services.transcripts->renameAccount(from, to);
    }
    Log::session().info("screen name changed: " + from + " \u2192 " + to);
}

void ChatClient::checkIdentity(const LineSender& sender, std::optional<int64_t> knownFor,
                               std::optional<Date> stamp) {
    const std::string& name = sender.name;
    const std::optional<int64_t> number = sender.number;
    const std::string key = unicode::lowercased(name);
    // The account talked to before goes by the name the list shows, however this sender spells it.
    const std::optional<Sentence> note = IMRules::identityNote(
        name, number, sender.formerly, knownFor,
        sender.formerly && buddyWentBy(key, *sender.formerly) ? IMRules::FormerHolder::buddy
                                                              : IMRules::FormerHolder::unconfirmed,
        buddyList_->shownName(key));
    // A warning is given again when the conversation turns to the other account once more.
    const std::optional<int64_t> was = buddyList_->number(key);
    const bool turned = number && was && *was != *number;
    // Whoever wrote is whom the conversation is with now, decided before the warning joins: a
    // conversation it begins reads back the log of the account it points out, never the buddy's. The
    // buddy list keeps the buddy's own number.
    if (number) {
        buddyList_->rememberChecked(name, *number);
    }
    if (note) {
        // A warning already given is looked for also in a conversation let go with its lines packed.
        conversations_->bringBack(key);
        if (turned || !IMRules::holdsWarning(conversations_->linesOf(key), note->text)) {
            ChatLine warning = ChatLine::note(*note, ChatLine::Kind::warning);
            // A line sorted in by its time keeps its warning just before it.
            warning.time = stamp.value_or(warning.time);
            // Logged with the account it points out, whose conversation it begins.
            addIMLine(key, warning, name, number);
            Log::session().info("possible impersonation: " + name + " is #" +
                                (number ? std::to_string(*number) : std::string("?")));
        }
    }
}

bool ChatClient::buddyWentBy(const std::string& key, const FormerNameHint& formerly) const {
    // The list must show the buddy under the new name the hint gives, and the session must have known
    // them under the sender's name: met under it, or followed from it by a rename.
    const Buddies& buddies = buddyList_->buddies();
    const std::string now = unicode::lowercased(utf8Of(formerly.name));
    const auto buddy = buddies.find(now);
    if (now == key || buddy == buddies.end() || buddy->second.number != formerly.number) {
        return false;
    }
    return buddyList_->knownNumber(key) == formerly.number || conversations_->currentKey(key) == now;
}

void ChatClient::noteNameHolder(const std::string& name, int64_t number) {
    const std::string key = unicode::lowercased(name);
    // A message the one who left the name sent before their rename still leads to them.
    if (!conversations_->state().renamedKeys.contains(key) ||
        buddyList_->knownNumber(conversations_->currentKey(key)) == number) {
        return;
    }
    conversations_->changeRenamedKeys([&](RenamedKeys& renamed) { return renamed.erase(key); });
    // Known from here on even when only an unlisted presence said so: the newcomer's window is headed
    // with their number.
    buddyList_->remember(name, number);
}

} // namespace velmorin
