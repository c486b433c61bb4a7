/*
 * Answers the views' queries from public fields a test fills in, and appends a line to calls for
 * each request a view makes. Requests that alter state go through set(), which makes the change
 * and then emits changed(), so a view listening reads the new state. Writing a field directly
 * emits nothing, which suits setting up before a view exists. Restores are the exception: their
 * answer comes back through the caller's callback, and neither history nor the signal is touched.
 */
#pragma once
// A stand-in for the session's encryption side: holds the state the views read, records what they
// ask for, and takes approved and declined devices off the list as the session does.
#include "app/encryption/encryption_port.hpp"
#include "clientkit/e2e/client/e2e_states.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin::testing {

class RecordingPort final : public EncryptionPort {
public:
    std::map<std::string, E2EStatus> statuses;
    std::map<std::string, std::string> safetyNumbers;
    E2EHistoryState history = E2EHistoryState::unavailable;
    bool online = false;
    bool syncs = false;
    std::optional<std::string> phrase;
    std::map<std::string, std::string> waiting;
    // What a "Set Up a Backup Phrase…" makes.
    std::string nextPhrase;
    // Whether a restore with this phrase unlocks the history; answered at once unless held.
    std::function<bool(const std::string&)> unlocks = [](const std::string&) { return false; };
    // Answers kept back while holdRestores is on. Nothing here runs them: the test calls each one
    // itself, while this port is alive, since they capture it.
    std::vector<std::function<void()>> heldRestores;
    bool holdRestores = false;

    std::vector<std::string> calls;

    void set(const std::function<void()>& change) {
        change();
        emit changed();
    }

    E2EStatus status(const std::string& name) const override {
        const auto found = statuses.find(name);
        return found != statuses.end() ? found->second : E2EStatus::unknown;
    }
    std::optional<std::string> safetyNumber(const std::string& name) const override {
        const auto found = safetyNumbers.find(name);
        return found != safetyNumbers.end() ? std::optional(found->second) : std::nullopt;
    }
    void checkE2E(const std::string& name) override { calls.push_back("checkE2E " + name); }

    E2EHistoryState historyState() const override { return history; }
    bool signedOn() const override { return online; }
    bool syncsHistory() const override { return syncs; }
    void setSyncsHistory(bool on) override {
        // Recorded before the change, so a slot run by changed() already finds this call in the
        // list.
        calls.push_back(on ? "setSyncsHistory on" : "setSyncsHistory off");
        set([&] { syncs = on; });
    }
    void askForHistoryKey() override { calls.push_back("askForHistoryKey"); }
    void makeBackupPhrase() override {
        calls.push_back("makeBackupPhrase");
        set([&] { phrase = nextPhrase; });
    }
    std::optional<std::string> backupPhrase() const override { return phrase; }
    void clearBackupPhrase() override {
        calls.push_back("clearBackupPhrase");
        set([&] { phrase.reset(); });
    }
    void restoreHistory(const std::string& typed, std::function<void(bool)> done) override {
        calls.push_back("restoreHistory " + typed);
        // typed is copied because a held answer outlives this call. unlocks is asked when the
        // answer runs, so a test can still swap it while a restore is held.
        auto answer = [this, typed, done = std::move(done)] { done(unlocks(typed)); };
        if (holdRestores) {
            heldRestores.push_back(std::move(answer));
        } else {
            answer();
        }
    }

    std::map<std::string, std::string> devicesToApprove() const override { return waiting; }
    void approveDevice(const std::string& key) override {
        calls.push_back("approve " + key);
        set([&] { waiting.erase(key); });
    }
    void declineDevice(const std::string& key) override {
        calls.push_back("decline " + key);
        // A key not in the list is recorded but emits no change, unlike approveDevice(), which
        // emits either way.
        if (waiting.contains(key)) {
            set([&] { waiting.erase(key); });
        }
    }
};

} // namespace velmorin::testing
