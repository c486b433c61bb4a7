#include "testing/demo/encrypted_resident.hpp"

#include "clientkit/e2e/store/e2e_vault.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/services/e2e_link.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QTimer>

#include <filesystem>

namespace velmorin::testing {
namespace {

// A moment, as a person takes to answer.
constexpr int answerDelayMs = 900;

} // namespace

EncryptedResident::EncryptedResident(std::string name, std::string password, uint16_t port, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    if (!folder_.isValid()) {
        throw std::runtime_error("no folder for the encrypted resident's vault");
    }
    ChatClient::Environment environment{.defaults = defaults_.get(), .timers = &timers_};
    environment.services.encryptionFactory = std::make_shared<E2ELinkFactory>(
        E2EVault(std::filesystem::path(folder_.path().toStdString()) / "E2E", "Velmorin demo E2E", *keyring_));
    session_ = std::make_unique<ChatClient>(std::move(environment));
    connect(&session_->conversations(), &Conversations::linesAppended, this, &EncryptedResident::answer);
    session_->signOn({.host = "127.0.0.1", .port = port, .name = name_, .password = std::move(password)});
}

EncryptedResident::~EncryptedResident() {
    session_.reset();
}

void EncryptedResident::answer(const std::string& key, int first, int last) {
    const std::vector<ChatLine>& lines = session_->conversations().linesOf(key);
    for (int row = first; row <= last && row < static_cast<int>(lines.size()); ++row) {
        const ChatLine& line = lines[static_cast<std::size_t>(row)];
        // Only what a member just wrote: not its own lines, nor history or what waited while it was away,
        // so that it answers each line once and never a whole backlog; nor an away message's automatic
        // answer, so that it never talks in a loop with a member who is away.
        if (line.kind != ChatLine::Kind::message || line.fromLog || line.arrivedOffline ||
            unicode::caseInsensitiveEqual(line.from, name_)) {
            continue;
        }
        QTimer::singleShot(answerDelayMs, this, [this, to = line.from] {
            if (session_->state() == ChatClient::State::signedOn) {
                session_->sendIM(to, reply, {});
            }
        });
        return;
    }
}

} // namespace velmorin::testing
