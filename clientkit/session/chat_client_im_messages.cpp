// The server's messages about one-to-one conversations: incoming IMs, the member's IMs sent from
// another device, buzzes, typing, read marks, warnings and renames, and the hand-offs of offline
// messages, history pages and encrypted IMs to their appliers.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QPointer>

#include <algorithm>

namespace velmorin {
void ChatClient::addIMLine(const std::string& key, const ChatLine& line, const std::string& buddy,
                           std::optional<int64_t> number) {
    conversations_->appendLine(key, line);
    logIMLine(key, line, buddy, number);
}

void ChatClient::logIMLine(const std::string& key, const ChatLine& line, const std::string& buddy,
                           std::optional<int64_t> number) {
    environment_.services.transcripts->record(line, imLog(key, buddy, number));
}

Transcripts::IM ChatClient::imLog(const std::string& key, const std::string& buddy,
                                  std::optional<int64_t> number) const {
    // Met this sign-on or decided by a check before it; else the one kept from an earlier run, which
    // reads a conversation back before the buddy list has come.
    if (!number) {
        number = buddyList_->number(key);
    }
    if (!number) {
        number = buddyList_->knownNumber(key);
    }
    return Transcripts::IM{.me = account_->state().screenName,
                           .buddy = buddy,
                           .number = number,
                           .ownsOlderLogs = !number || ownsName(key, *number),
                           .stranger = !buddyList_->shownName(key).has_value()};
}

bool ChatClient::ownsName(const std::string& key, int64_t number) const {
    const std::optional<int64_t> own = buddyList_->accountOf(key);
    return !own || *own == number;
}

FiledLine ChatClient::fileLineFrom(const LineSender& sender, const ChatLine& line) {
    const std::string name = unicode::lowercased(sender.name);
    const std::size_t before = conversations_->linesOf(name).size();
    // At the line's own time, so that it stays just before the line when the conversation is sorted.
    checkIdentity(sender, buddyList_->accountOf(name), line.time);
    const bool warned = conversations_->linesOf(name).size() > before;
    // Taken once the identity is known: a name a renamed member left leads to them until another holds it.
    FiledLine filed{.key = conversations_->currentKey(name)};
    // Chosen before the line joins; an identity warning just added counts as a line just now.
    filed.sound =
        warned ? SoundEvent::imReceived
               : IMRules::soundFor(conversations_->linesOf(filed.key), std::chrono::system_clock::now());
    conversations_->appendLine(filed.key, line);
    return filed;
}

bool ChatClient::holdsConversation(const std::string& key) const {
    return conversations_->state().conversations.contains(key) || conversations_->waits(key) ||
           conversations_->holdsPacked(key);
}

std::optional<std::string> ChatClient::conversationWithNumber(int64_t number,
                                                              const std::string& besides) const {
    const auto withNumber = [&](const std::string& name) -> std::optional<std::string> {
        const std::string held = conversations_->currentKey(name);
        if (held == besides || !holdsConversation(held)) {
            return std::nullopt;
        }
        // A buddy's conversation is the listed number's: an impostor who wrote under the buddy's name
        // and then under a new one leaves it where it is.
        const auto buddy = buddyList_->buddies().find(held);
        std::optional<int64_t> theirs =
            buddy != buddyList_->buddies().end() ? buddy->second.number : std::nullopt;
        if (!theirs) {
            theirs = buddyList_->number(held);
        }
        if (!theirs) {
            theirs = buddyList_->knownNumber(held);
        }
        return theirs == number ? std::optional(held) : std::nullopt;
    };
    // The name last met with the number is one look-up, however many conversations wait; the open
    // windows, few by the cap on them, also cover one the member opened on a name the number left.
    if (const std::optional<std::string> last = buddyList_->lastKeyOf(number)) {
        if (std::optional<std::string> held = withNumber(*last)) {
            return held;
        }
    }
    for (const std::string& open : conversations_->state().openIMs) {
        if (std::optional<std::string> held = withNumber(unicode::lowercased(open))) {
            return held;
        }
    }
    return std::nullopt;
}

std::string ChatClient::nameOf(const std::string& key) const {
    if (std::optional<std::string> listed = buddyList_->shownName(key)) {
        return *listed;
    }
    if (std::optional<std::string> renamed = conversations_->renamedName(key)) {
        return *renamed;
    }
    // As the other member's own lines spell it.
    const std::vector<ChatLine>& lines = conversations_->linesOf(key);
    const auto theirs = std::find_if(lines.rbegin(), lines.rend(), [&](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && line.from != account_->state().screenName;
    });
    return theirs != lines.rend() ? utf8Of(theirs->from) : key;
}

std::string ChatClient::conversationFor(const std::string& name, int64_t number) {
    const std::string key = conversations_->currentKey(unicode::lowercased(name));
    // A buddy listed without a number is still the account remembered for the name.
    const std::optional<int64_t> talkingTo =
        buddyList_->number(key) ? buddyList_->number(key) : buddyList_->accountOf(key);
    if (!talkingTo || *talkingTo == number) {
        return key;
    }
    if (std::optional<std::string> theirs = conversationWithNumber(number, key)) {
        return *theirs;
    }
    // The member chose to write to this account: the identity check turns the name's conversation to it
    // and says so, naming the account it was with.
    checkIdentity({.name = name, .number = number}, buddyList_->accountOf(key));
    return key;
}

std::string ChatClient::conversationFrom(const LineSender& sender) {
    const std::string name = unicode::lowercased(sender.name);
    if (const std::optional<int64_t> talkingTo = buddyList_->number(conversations_->currentKey(name));
        sender.number && talkingTo && *talkingTo != *sender.number) {
        if (std::optional<std::string> theirs =
                conversationWithNumber(*sender.number, conversations_->currentKey(name))) {
            return *theirs;
        }
    }
    checkIdentity(sender, buddyList_->accountOf(name));
    return conversations_->currentKey(name);
}

template <> void ChatClient::apply(const server::Im& im) {
    // A resend after a reconnect carries the identifier the first copy had.
    if (im.id && conversations_->holdsServerID(
                     conversations_->currentKey(unicode::lowercased(utf8Of(im.from))), *im.id)) {
        return;
    }
    const bool autoResponse = im.autoResponse.value_or(false);
    // A member's number is who they are: an IM under a new name from the number a conversation is
    // with (open in a window, waiting in the Window menu or let go from memory) carries that
    // conversation to the name, as the server's rename would have, instead of starting a second one.
    // A name that another number held keeps that member's conversation, and the identity check warns of it.
    if (im.fromNumber && !im.formerly) {
        const std::string key = unicode::lowercased(utf8Of(im.from));
        if (!buddyList_->knownNumber(key) && !holdsConversation(key)) {
            if (const std::optional<std::string> carried = conversationWithNumber(*im.fromNumber, key)) {
                // Named as they were last shown or listed, never by the lower-cased key.
                std::optional<std::string> formerName = buddyList_->shownName(*carried);
                if (!formerName) {
                    formerName = conversations_->waiting().listedName(*carried);
                }
                applyRename(*im.fromNumber, formerName.value_or(*carried), utf8Of(im.from));
            }
        }
    }
    const ChatLine line =
        ChatLine::make({.from = im.from,
                        .text = im.text,
                        .kind = autoResponse ? ChatLine::Kind::autoResponse : ChatLine::Kind::message,
                        .time = ChatLine::date(im.at),
                        .serverID = im.id,
                        .style = im.style,
                        .action = im.action});
    if (!autoResponse) {
        noteIM(im.at);
        if (values_.reportedBackground && im.id) {
            send(client::AckOffline{.ids = {*im.id}});
        }
    }
    // An away reply joins the name's conversation as any IM does, so who sent it is checked alike: a
    // stranger's "[away] it's me" under a buddy's name is pointed out too.
    const FiledLine filed =
        fileLineFrom({.name = utf8Of(im.from), .number = im.fromNumber, .formerly = im.formerly}, line);
    logIMLine(filed.key, line, utf8Of(im.from));
    conversations_->setTypingOf(filed.key, false);
    environment_.services.sounds->play(filed.sound);
    conversations_->openUnasked(utf8Of(im.from));
}

template <> void ChatClient::apply(const server::SentIM& sent) {
    noteIM(sent.at);
    std::string key = unicode::lowercased(sent.to);
    std::optional<Sentence> elsewhere;
    if (sent.toNumber) {
        // An own line belongs to the talk with the account it reached. Where the name's conversation is
        // with another account (an identity check turned it), the line joins the conversation held with
        // that number, or says which number it went to rather than read as said to this one.
        if (const std::optional<int64_t> talkingTo = buddyList_->number(key);
            talkingTo && *talkingTo != *sent.toNumber) {
            if (const std::optional<std::string> theirs = conversationWithNumber(*sent.toNumber, key)) {
                key = *theirs;
            } else {
                elsewhere = IMRules::sentElsewhereNote(buddyList_->shownName(key).value_or(sent.to),
                                                       *sent.toNumber, *talkingTo);
            }
        }
        buddyList_->remember(sent.to, *sent.toNumber);
    }
    // The device that sent it already holds the line, with the identifier from the server's answer.
    if (conversations_->holdsServerID(key, sent.id)) {
        return;
    }
    const ChatLine line = ChatLine::make(
        {.from = account_->state().screenName,
         .text = sent.text,
         .time = ChatLine::date(sent.at),
         .serverID = sent.id,
         .delivery = sent.stored.value_or(false) ? ChatLineDelivery::stored() : ChatLineDelivery::delivered(),
         .style = sent.style,
         .action = sent.action});
    const std::string buddy =
        key == unicode::lowercased(sent.to) ? buddyList_->shownName(key).value_or(sent.to) : nameOf(key);
    if (elsewhere) {
        // Stamped as the line it marks, so the log, read back in time order, keeps it just before it.
        ChatLine note = ChatLine::note(*elsewhere, ChatLine::Kind::warning);
        note.time = line.time;
        addIMLine(key, note, buddy);
    }
    addIMLine(key, line, buddy);
    conversations_->raiseMark(key, sent.at);
}

template <> void ChatClient::apply(const server::Buzz& buzz) {
    // A buzz says who sent it as an IM does, so one from another account behind the name is pointed out
    // the same way rather than shown as part of the talk with whoever had it before.
    const ChatLine line = ChatLine::now(utf8Of(buzz.from), "BUZZ!!!", ChatLine::Kind::buzz);
    const std::string key = fileLineFrom({.name = utf8Of(buzz.from), .number = buzz.fromNumber}, line).key;
    logIMLine(key, line, utf8Of(buzz.from));
    environment_.services.sounds->play(SoundEvent::buzz);
    conversations_->openUnasked(utf8Of(buzz.from));
    conversations_->addBuzz(key);
}

template <> void ChatClient::apply(const server::Typing& typing) {
    const std::string key = unicode::lowercased(utf8Of(typing.from));
    conversations_->setTypingOf(key, typing.isTyping);
}

template <> void ChatClient::apply(const server::Read& read) {
    conversations_->raiseMark(unicode::lowercased(read.with), read.through);
}

template <> void ChatClient::apply(const server::Renamed& renamed) {
    if (account_->state().accountNumber && *account_->state().accountNumber == renamed.number) {
        applyMyRename(utf8Of(renamed.from), renamed.to);
    } else {
        applyRename(renamed.number, utf8Of(renamed.from), renamed.to);
    }
}

template <> void ChatClient::apply(const server::OfflineMessages& offline) {
    receiveOffline(offline.list);
}

template <> void ChatClient::apply(const server::ImHistory& history) {
    catchUp(history.messages, history.more, history.reads);
}

template <> void ChatClient::apply(const server::EncryptedIM& encrypted) {
    receiveEncrypted({encrypted.message}, true);
}

template <> void ChatClient::apply(const server::EncryptedIMs& encrypted) {
    receiveEncrypted(encrypted.list, false);
}

template <> void ChatClient::apply(const server::E2eDevicesChanged& changed) {
    EncryptionLink& encryption = *environment_.services.encryption;
    if (encryption.running()) {
        encryption.devicesChanged(changed.number);
    }
    encryption_->raiseGeneration();
    if (account_->state().accountNumber && *account_->state().accountNumber == changed.number) {
        checkE2E(utf8Of(changed.name));
    }
}

void ChatClient::checkE2E(const std::string& name) {
    EncryptionLink& encryption = *environment_.services.encryption;
    if (!encryption.running() || (operators_->isHost(name))) {
        return;
    }
    encryption.checkKeys(name, [self = QPointer<ChatClient>(this), name](std::optional<int64_t> number) {
        if (!self) {
            return;
        }
        // The keys name the account that holds the name now; a conversation an identity check turned
        // to another account stays with it until one of them writes, so only a number not yet met is taken.
        if (number) {
            self->buddyList_->remember(name, *number);
        }
        self->encryption_->raiseGeneration();
    });
}

} // namespace velmorin
