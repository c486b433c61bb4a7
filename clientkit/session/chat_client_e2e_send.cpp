// Sending an IM end to end: sealed while the account's encryption client runs, held while it is being
// made, and never in the clear where it should have been sealed unless the member sends it again.
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/capability.hpp"

#include <QPointer>

#include <algorithm>

namespace velmorin {
namespace {

bool knownEncrypted(const std::vector<ChatLine>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const ChatLine& line) { return line.encrypted; });
}

} // namespace

void ChatClient::sendSealed(const OutgoingIM& im) {
    const auto fail = [this, &im](std::string_view text) {
        failSentLine(Sentence::words(text), im.line, im.key, im.log);
    };
    if (state_ != State::signedOn) {
        fail(lostConnectionReason);
        return;
    }
    const std::shared_ptr<EncryptionLink> link = environment_.services.encryption;
    if (!link->running()) {
        if (encryption_->starting_) {
            encryption_->waitingSends_.push_back([this, im](bool signedOn) {
                if (signedOn) {
                    sendSealed(im);
                } else {
                    failSentLine(Sentence::words(lostConnectionReason), im.line, im.key, im.log);
                }
            });
            return;
        }
        // A client that could not start (a locked keyring) or a server that stops offering encryption
        // does not turn a talk plain behind the member's back: the member sends again to say so.
        const bool expected =
            serverSupports(Capability::e2e) || knownEncrypted(conversations_->linesOf(im.key));
        if (expected && !encryption_->plainAllowed_.contains(im.key)) {
            encryption_->plainAllowed_.insert(im.key);
            fail(Encryption::notRunningText);
            return;
        }
        im.sendPlain();
        return;
    }
    // Sealed for the recipient's devices; the encryption client alone decides to send it in the clear.
    const std::string myName = account_->state().screenName;
    const E2EPayload payload{.text = im.text, .style = im.style};
    const auto number = [this, key = im.key] { return buddyList_->number(key); };
    link->send(
        payload, im.to, number(), myName,
        [guard = QPointer<ChatClient>(this), payload, im, myName, number](const EncryptedSend& result) {
            if (guard.isNull()) {
                return;
            }
            ChatClient& self = *guard;
            self.encryption_->raiseGeneration();
            if (const auto* reply = std::get_if<ServerMessage>(&result.outcome)) {
                if (const auto* sent = std::get_if<server::Sent>(reply)) {
                    self.environment_.services.encryption->remember(payload, sent->id, sent->at, im.to,
                                                                    number().value_or(0), myName);
                    self.conversations_->changeLine(im.key, im.line,
                                                    [](ChatLine& line) { line.encrypted = true; });
                }
                self.applySendReply(*reply, im.line, im.key, im.log);
            } else if (const auto* failed = std::get_if<EncryptedSend::Failed>(&result.outcome)) {
                // Keys listed for another account than the conversation's say so with both numbers.
                self.failSentLine(
                    Sentence::words(
                        self.otherHolderRefusal(im.key, failed->nameLeadsTo).value_or(failed->text)),
                    im.line, im.key, im.log);
            } else {
                im.sendPlain();
            }
        });
}

} // namespace velmorin
