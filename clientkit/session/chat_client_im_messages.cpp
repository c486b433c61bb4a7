// The server's messages about one-to-one conversations: incoming IMs, the member's IMs sent from
// another device, buzzes, typing, read marks, warnings and renames, and the hand-offs of offline
// messages, history pages and encrypted IMs to their appliers.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/im_rules.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QPointer>

namespace velmorin {
void ChatClient::addIMLine(const std::string& key, const ChatLine& line, const std::string& buddy) {
    conversations_->appendLine(key, line);
    environment_.services.transcripts->record(line, Transcripts::IM{.me = account_->state().screenName, .buddy = buddy});
}

template <>
void ChatClient::apply(const server::Im& im) {
    // A resend after a reconnect carries the identifier the first copy had.
    if (im.id && conversations_->holdsServerID(conversations_->currentKey(unicode::lowercased(im.from)), *im.id)) {
        return;
    }
    const bool autoResponse = im.autoResponse.value_or(false);
    // A member's number is who they are: an IM under a new name from the number an open window's
    // conversation is with carries that conversation to the name, as the server's rename would have,
    // instead of opening a second window. Only the open windows are looked through, so that a flood of
    // new names costs the same per IM however many conversations wait. A name that another number held
    // keeps that member's conversation, and the identity check warns of it.
    if (im.fromNumber && !im.formerly) {
        const std::string key = unicode::lowercased(im.from);
        const std::optional<int64_t> holder = buddyList_->knownNumber(key);
        if (!holder && !conversations_->state().conversations.contains(key)) {
            std::optional<std::string> carried;
            for (const std::string& open : conversations_->state().openIMs) {
                const std::string held = conversations_->currentKey(unicode::lowercased(open));
                if (held != key && conversations_->state().conversations.contains(held) &&
                    buddyList_->number(held).value_or(buddyList_->knownNumber(held).value_or(-1)) == *im.fromNumber) {
                    carried = held;
                    break;
                }
            }
            if (carried) {
                applyRename(*im.fromNumber, buddyList_->shownName(*carried).value_or(*carried), im.from);
            }
        }
    }
    if (!autoResponse) {
        checkIdentity(im.from, im.fromNumber, im.formerly);
    }
    // Taken once the identity is known: a name a renamed member left leads to them until another holds it.
    const std::string key = conversations_->currentKey(unicode::lowercased(im.from));
    const ChatLine line =
        ChatLine::make({
            .from = im.from,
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
    // Chosen before the line joins, so an identity warning just added counts as the last line.
    const SoundEvent sound = IMRules::soundFor(conversations_->linesOf(key), std::chrono::system_clock::now());
    addIMLine(key, line, im.from);
    conversations_->setTypingOf(key, false);
    environment_.services.sounds->play(sound);
    conversations_->openUnasked(im.from);
}

template <>
void ChatClient::apply(const server::SentIM& sent) {
    if (sent.toNumber) {
        buddyList_->remember(sent.to, *sent.toNumber);
    }
    noteIM(sent.at);
    const std::string key = unicode::lowercased(sent.to);
    // The device that sent it already holds the line, with the identifier from the server's answer.
    if (conversations_->holdsServerID(key, sent.id)) {
        return;
    }
    const ChatLine line = ChatLine::make({
        .from = account_->state().screenName,
        .text = sent.text,
        .time = ChatLine::date(sent.at),
        .serverID = sent.id,
        .delivery = sent.stored.value_or(false) ? ChatLineDelivery::stored() : ChatLineDelivery::delivered(),
        .style = sent.style,
        .action = sent.action});
    addIMLine(key, line, buddyList_->shownName(key).value_or(sent.to));
    conversations_->raiseMark(key, sent.at);
}

template <>
void ChatClient::apply(const server::Buzz& buzz) {
    const std::string key = unicode::lowercased(buzz.from);
    if (buzz.fromNumber) {
        buddyList_->remember(buzz.from, *buzz.fromNumber);
    }
    const ChatLine line = ChatLine::now(buzz.from, "BUZZ!!!", ChatLine::Kind::buzz);
    addIMLine(key, line, buzz.from);
    environment_.services.sounds->play(SoundEvent::buzz);
    conversations_->openUnasked(buzz.from);
    conversations_->addBuzz(key);
}

template <>
void ChatClient::apply(const server::Typing& typing) {
    const std::string key = unicode::lowercased(typing.from);
    conversations_->setTypingOf(key, typing.isTyping);
}

template <>
void ChatClient::apply(const server::Read& read) {
    conversations_->raiseMark(unicode::lowercased(read.with), read.through);
}

template <>
void ChatClient::apply(const server::Renamed& renamed) {
    if (account_->state().accountNumber && *account_->state().accountNumber == renamed.number) {
        applyMyRename(renamed.from, renamed.to);
    } else {
        applyRename(renamed.number, renamed.from, renamed.to);
    }
}

template <>
void ChatClient::apply(const server::OfflineMessages& offline) { receiveOffline(offline.list); }

template <>
void ChatClient::apply(const server::ImHistory& history) { catchUp(history.messages, history.more, history.reads); }

template <>
void ChatClient::apply(const server::EncryptedIM& encrypted) { receiveEncrypted({encrypted.message}, true); }

template <>
void ChatClient::apply(const server::EncryptedIMs& encrypted) { receiveEncrypted(encrypted.list, false); }

template <>
void ChatClient::apply(const server::E2eDevicesChanged& changed) {
    EncryptionLink& encryption = *environment_.services.encryption;
    if (encryption.running()) {
        encryption.devicesChanged(changed.number);
    }
    encryption_->raiseGeneration();
    if (account_->state().accountNumber && *account_->state().accountNumber == changed.number) {
        checkE2E(changed.name);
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
        if (number) {
            self->buddyList_->remember(name, *number);
        }
        self->encryption_->raiseGeneration();
    });
}

} // namespace velmorin
