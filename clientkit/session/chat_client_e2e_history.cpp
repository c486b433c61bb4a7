// The session's history side: the steps that follow this device's publication, control messages
// between the member's own devices, own devices offered for approval, and showing synced entries.
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/encryption/e2e_keys.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QPointer>

namespace velmorin {

void ChatClient::startHistory(const std::string& myName) {
    if (!serverSupports(Capability::history)) {
        return;
    }
    const std::shared_ptr<EncryptionLink> link = environment_.services.encryption;
    link->startHistory(myName, [self = QPointer<ChatClient>(this), link, myName](E2EHistoryState state) {
        if (!self || self->environment_.services.encryption != link) {
            return;
        }
        self->encryption_->setHistoryState(state);
        if (state == E2EHistoryState::waiting) {
            link->askForHistoryKey(myName, std::string(E2EPublish::ownDeviceName), [](bool) {});
        }
        self->encryption_->keepSyncingHistory();
    });
}

void ChatClient::applyControl(const E2EControl& control) {
    const std::shared_ptr<EncryptionLink> link = environment_.services.encryption;
    if (!link->running()) {
        return;
    }
    QPointer<ChatClient> self(this);
    if (control.wantsHistoryKey) {
        const std::string device = *control.wantsHistoryKey;
        const std::string name = utf8Or(control.name, Encryption::unnamedDevice);
        link->holdsHistoryKey([self, link, device, name](bool held) {
            if (!self || !held || device == link->deviceID()) {
                return;
            }
            // The member hears of a device the listing gained before being asked to give it the key.
            link->checkOwnDevices(self->account_->screenName(), [self, link, device, name] {
                if (self && self->environment_.services.encryption == link) {
                    self->encryption_->offerDevice(device, name);
                }
            });
        });
        return;
    }
    link->apply(control, [self, link] {
        if (!self) {
            return;
        }
        // Which device gave the key is read through the generation.
        self->encryption_->raiseGeneration();
        if (self->encryption_->historyState() != E2EHistoryState::waiting) {
            return;
        }
        link->holdsHistoryKey([self](bool held) {
            if (!self || !held || self->encryption_->historyState() != E2EHistoryState::waiting) {
                return;
            }
            self->encryption_->setHistoryState(E2EHistoryState::ready);
            self->encryption_->syncHistoryNow();
        });
    });
}

void ChatClient::ownDeviceAdded(const std::string& device, const std::string& name) {
    // The key listing comes from the server, and every device it lists for the account gets a copy of
    // each encrypted IM and may hand out a history key: whatever this device's history state, the
    // member hears of it.
    account_->setNewDeviceNotice(
        Encryption::ownDeviceAddedText(name.empty() ? Encryption::unnamedDevice : name));
    environment_.services.sounds->play(SoundEvent::alert);
    if (encryption_->historyState() == E2EHistoryState::ready) {
        encryption_->offerDevice(device, name);
    }
}

void ChatClient::showHistory(const std::vector<E2EReceived>& entries) {
    const int64_t cutoff = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count() -
                           Encryption::shownHistoryMilliseconds;
    for (const E2EReceived& entry : entries) {
        const bool open = conversations_->conversations().contains(unicode::lowercased(entry.with));
        if ((conversations_->loadsRecentIMs() || open) && entry.at > cutoff) {
            showEncrypted(entry, false, true);
            continue;
        }
        const ChatLine line = ChatLine::make(
            {.from = entry.from, .text = entry.text, .time = ChatLine::date(entry.at), .style = entry.style});
        Transcripts::IM log = imLog(unicode::lowercased(entry.with), entry.with);
        if (entry.withNumber > 0) {
            log.number = entry.withNumber;
        }
        environment_.services.transcripts->recordUnlessLogged(line, log);
    }
}

} // namespace velmorin
