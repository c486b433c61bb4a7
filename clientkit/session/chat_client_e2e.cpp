// The session's side of end-to-end encryption: making or keeping the account's encryption client at
// each welcome, the hooks it is given, and turning what it delivers into conversation lines and notes.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QPointer>

#include <algorithm>

namespace velmorin {
namespace {

// A system note of the session: no sender, delivered.
ChatLine noteLine(Sentence text, Date time, std::optional<std::string> serverID) {
    ChatLine line = ChatLine::system(std::move(text));
    line.time = time;
    line.serverID = std::move(serverID);
    return line;
}

Sentence deviceNote(const std::string& member, const EncryptionDeviceChange& change) {
    switch (change.kind) {
    case EncryptionDeviceChange::Kind::added:
        return Sentence::outside(member) + " added a device (" + Sentence::outside(change.name) +
               "). Their safety number changed.";
    case EncryptionDeviceChange::Kind::changed:
        return Sentence::outside(member) + "'s keys changed on " + Sentence::outside(change.name) +
               ". Their safety number changed.";
    case EncryptionDeviceChange::Kind::removed:
        break;
    }
    return Sentence::outside(member) + " removed a device (" + Sentence::outside(change.name) + ").";
}

bool hasMessageWithID(const std::vector<ChatLine>& lines, const std::string& id) {
    return std::any_of(lines.begin(), lines.end(), [&](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && line.serverID == id;
    });
}

} // namespace

void ChatClient::startE2E(bool addingRecent) {
    SessionServices& services = environment_.services;
    // Without a factory the link stays as it was given (tests, the screenshot mode).
    if (!services.encryptionFactory) {
        return;
    }
    if (!serverSupports(Capability::e2e) || !account_->state().accountNumber || !credentials_) {
        dropEncryption();
        if (encryption_->starting_) {
            // The make in flight is thrown away; what waited for it decides again without it.
            encryption_->runWaiting(state_ == State::signedOn);
        }
        return;
    }
    const int64_t account = *account_->state().accountNumber;
    const std::string host = unicode::lowercased(credentials_->host);
    const std::string typed = Keychain::account(credentials_->typedName, host);
    const std::shared_ptr<EncryptionLink> held = services.encryption;
    // The client kept from the last sign-on serves this one only for the same name typed: the number is
    // the server's word.
    if (held->running() && held->account() == account && held->host() == host &&
        encryption_->openedFor_ == typed) {
        startE2ETask(addingRecent);
        return;
    }
    // What waits for a make in flight waits for this one instead.
    dropEncryption();
    // A make that ends after a newer start, or after the sign-off, is thrown away.
    const uint64_t start = ++encryption_->starts_;
    encryption_->starting_ = true;
    QPointer<ChatClient> self(this);
    EncryptionStart setup{.account = account, .host = host, .hooks = encryptionHooks()};
    setup.claim =
        E2EClaim{.typed = typed,
                 .savedPasswordIsTyped = [password = credentials_->password](const std::string& other) {
                     const std::optional<std::string> saved = Keychain::password(other);
                     return saved && *saved == password;
                 }};
    setup.ask = [self](const ClientMessage& message,
                       std::function<void(std::optional<ServerMessage>)> reply) {
        if (!self) {
            reply(std::nullopt);
            return;
        }
        self->ask(message, [reply](const std::optional<ServerMessage>& answer) { reply(answer); });
    };
    services.encryptionFactory->make(
        std::move(setup), [self, start, addingRecent, account, typed](EncryptionFactory::Made made) {
            if (!self || start != self->encryption_->starts_ || self->state_ == State::signedOff) {
                return;
            }
            if (const auto* failure = std::get_if<std::string>(&made)) {
                Log::session().error("couldn't start end-to-end encryption for #" + std::to_string(account) +
                                     " signed on as " + typed + ": " + *failure);
                self->encryption_->setProblem(std::string(Encryption::couldNotStartText) + *failure);
                self->encryption_->runWaiting(true);
                return;
            }
            self->encryption_->openedFor_ = typed;
            self->useEncryption(std::get<std::shared_ptr<EncryptionLink>>(std::move(made)));
            // What waited for the client goes first: a held send or batch is older than what the start does.
            self->encryption_->runWaiting(true);
            self->startE2ETask(addingRecent);
        });
}

void ChatClient::useEncryption(std::shared_ptr<EncryptionLink> link) {
    const std::vector<std::string> setAside = link->setAsideAtStart();
    environment_.services.encryption = std::move(link);
    if (std::find(setAside.begin(), setAside.end(), "device") != setAside.end()) {
        encryption_->setProblem(std::string(Encryption::newKeysText));
    } else if (!setAside.empty()) {
        encryption_->setProblem(std::string(Encryption::historySetAsideText));
    } else {
        encryption_->setProblem(std::nullopt);
    }
    encryption_->raiseGeneration();
}

void ChatClient::dropEncryption() {
    ++encryption_->starts_;
    encryption_->stopSyncingHistory();
    if (environment_.services.encryption->running()) {
        environment_.services.encryption = noEncryptionLink();
        encryption_->raiseGeneration();
    }
}

void ChatClient::followRenameInEncryption(const std::string& from, const std::string& to) {
    const std::string host = unicode::lowercased(credentials_->host);
    const std::string renamed = Keychain::account(to, host);
    const std::shared_ptr<EncryptionLink>& link = environment_.services.encryption;
    if (!link->running() || encryption_->openedFor_ != Keychain::account(from, host) ||
        renamed == encryption_->openedFor_) {
        return;
    }
    encryption_->openedFor_ = renamed;
    link->followRename(renamed);
}

EncryptionHooks ChatClient::encryptionHooks() {
    QPointer<ChatClient> self(this);
    return EncryptionHooks{
        .deliver =
            [self](const E2EReceived& received, bool live) {
                if (self) {
                    self->showEncrypted(received, live, false);
                }
            },
        .failed =
            [self](const E2EMessage& message) {
                if (self) {
                    self->noteUndecryptable(message);
                }
            },
        .devicesChanged =
            [self](const std::string& name, const EncryptionDeviceChange& change) {
                if (self) {
                    self->noteDevicesChanged(name, change);
                }
            },
        .ownDeviceAdded =
            [self](const std::string& device, const std::string& name) {
                if (self) {
                    self->ownDeviceAdded(device, name);
                }
            },
    };
}

// The kept history first when asked for, then this device's keys, then the history side.
void ChatClient::startE2ETask(bool addingRecent) {
    const std::shared_ptr<EncryptionLink> link = environment_.services.encryption;
    QPointer<ChatClient> self(this);
    const std::string myName = account_->screenName();
    const auto publish = [self, link, myName] {
        link->publish(std::string(E2EPublish::ownDeviceName), std::string(E2EPublish::ownPlatform),
                      [self, link, myName](bool) {
                          if (!self || self->environment_.services.encryption != link) {
                              return;
                          }
                          // A device added to the account while this one was away is told of now, by
                          // the listing itself: the server need not have said so.
                          link->checkOwnDevices(myName, [self, link, myName] {
                              if (self && self->environment_.services.encryption == link) {
                                  self->startHistory(myName);
                              }
                          });
                      });
    };
    if (!addingRecent || !conversations_->loadsRecentIMs()) {
        publish();
        return;
    }
    link->recent([self, link, publish](std::vector<E2EReceived> kept) {
        if (!self || self->environment_.services.encryption != link) {
            return;
        }
        for (const E2EReceived& received : kept) {
            self->showEncrypted(received, false, false);
        }
        publish();
    });
}

void ChatClient::showEncrypted(const E2EReceived& received, bool live, bool quietly) {
    if (received.control) {
        applyControl(*received.control);
        return;
    }
    std::string key = unicode::lowercased(received.with);
    // A message the member sent before the number was known carries none. Another member's number is
    // the identity check's to take, below: taken here first, it would leave the check nothing to compare.
    if (received.mine && received.withNumber > 0) {
        buddyList_->remember(received.with, received.withNumber);
    }
    noteIM(received.at);
    const Date time = ChatLine::date(received.at);

    // The plain copy's placeholder, and a note that it could not be decrypted here, give way to it.
    bool replaced = false;
    if (const auto found = conversations_->conversations().find(key);
        found != conversations_->conversations().end()) {
        const auto standsIn = [&](const ChatLine& line) {
            return line.standsIn(received.id, utf8Of(received.from), time) ||
                   (line.kind == ChatLine::Kind::system && line.serverID == received.id);
        };
        if (std::any_of(found->second.begin(), found->second.end(), standsIn)) {
            replaced = std::any_of(found->second.begin(), found->second.end(), [&](const ChatLine& line) {
                return line.standsIn(received.id, utf8Of(received.from), time);
            });
            conversations_->changeLines(
                key, [&](std::vector<ChatLine>& lines) { std::erase_if(lines, standsIn); });
        }
    }
    if (hasMessageWithID(conversations_->linesOf(key), received.id)) {
        return;
    }
    ChatLine line = ChatLine::make({.from = received.from,
                                    .text = received.text,
                                    .time = time,
                                    .serverID = received.id,
                                    .arrivedOffline = !live && !received.mine,
                                    .style = received.style});
    line.encrypted = true;
    line.proof = received.proof;
    if (!live) {
        // Read back from the chat log already.
        const std::vector<ChatLine>& lines = conversations_->linesOf(key);
        if (std::any_of(lines.begin(), lines.end(),
                        [&](const ChatLine& shown) { return shown.repeats(line); })) {
            return;
        }
    }
    SoundEvent sound = SoundEvent::imReceived;
    if (received.mine) {
        conversations_->appendLine(key, line);
    } else {
        const FiledLine filed = fileLineFrom(
            {.name = utf8Of(received.from), .number = received.fromNumber, .formerly = received.formerly},
            line);
        key = filed.key;
        sound = filed.sound;
    }
    if (!live || replaced) {
        conversations_->changeLines(key, [](std::vector<ChatLine>& lines) {
            std::stable_sort(lines.begin(), lines.end(),
                             [](const ChatLine& a, const ChatLine& b) { return a.time < b.time; });
        });
    }
    const Transcripts::Conversation log = imLog(key, buddyList_->shownName(key).value_or(received.with));
    if (live) {
        environment_.services.transcripts->record(line, log);
    } else {
        environment_.services.transcripts->recordUnlessLogged(line, log);
    }
    if (received.mine || quietly || replaced) {
        conversations_->raiseMark(key, received.at);
        return;
    }
    conversations_->setTypingOf(key, false);
    environment_.services.sounds->play(sound);
    conversations_->openUnasked(received.with);
}

void ChatClient::noteDevicesChanged(const std::string& name, const EncryptionDeviceChange& change) {
    encryption_->raiseGeneration();
    const std::string key = unicode::lowercased(name);
    // Changed keys, and a device whose message is about to show, are always told, starting the
    // conversation if need be: the server could otherwise swap keys in a conversation without lines.
    const bool alwaysTold = change.kind == EncryptionDeviceChange::Kind::changed || change.beforeMessage;
    if (!alwaysTold && conversations_->linesOf(key).empty()) {
        return;
    }
    conversations_->appendLine(
        key, noteLine(deviceNote(name, change), std::chrono::system_clock::now(), std::nullopt));
}

void ChatClient::noteUndecryptable(const E2EMessage& message) {
    // The note is a line from the sender as much as the message would have been: another account under
    // a buddy's name is pointed out and the note joins its conversation, not the buddy's.
    const std::optional<int64_t> me = account_->state().accountNumber;
    const bool mine = me && message.fromNumber == *me;
    const std::string key =
        mine || message.fromNumber == 0
            ? unicode::lowercased(utf8Of(message.from))
            : conversationFrom({.name = utf8Of(message.from), .number = message.fromNumber});
    if (conversations_->holdsServerID(key, message.id)) {
        return;
    }
    conversations_->appendLine(key, noteLine("A message from " + Sentence::outside(message.from) +
                                                 " couldn't be decrypted on this device.",
                                             ChatLine::date(message.at), message.id));
}

void ChatClient::receiveEncrypted(const std::vector<E2EMessage>& messages, bool live) {
    EncryptionLink& link = *environment_.services.encryption;
    if (link.running()) {
        link.receive(messages, live);
        return;
    }
    if (encryption_->starting_) {
        encryption_->waitForStart([this, messages, live](bool signedOn) {
            if (signedOn) {
                receiveEncrypted(messages, live);
            }
        });
        return;
    }
    // Left unacknowledged, so the server keeps them for a client that can open them; the member hears
    // of it once per conversation.
    const std::optional<int64_t> me = account_->state().accountNumber;
    for (const E2EMessage& message : messages) {
        // The member's own messages from another device belong to the conversation they were sent to.
        const std::string with = me && message.fromNumber == *me ? message.to : utf8Of(message.from);
        const std::string key = unicode::lowercased(with);
        if (encryption_->toldWaiting_.insert(key)) {
            conversations_->appendLine(key,
                                       noteLine("Encrypted messages with " + Sentence::outside(with) +
                                                    " are waiting until encryption runs on this computer.",
                                                std::chrono::system_clock::now(), std::nullopt));
        }
    }
}

} // namespace velmorin
