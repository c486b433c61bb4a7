#pragma once
// A session without sockets for the benchmarks that open windows: in-memory settings, timers that run
// only when told, the outside-networks store and the window registry; with `logsIMs`, IMs saved to chat
// logs in the run's data folder, as a member who keeps them has it.
#include "app/frame/window_registry.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"

#include <memory>

namespace velmorin {

struct BenchSession {
    explicit BenchSession(bool logsIMs = false) : client(makeClient(logsIMs)) {}

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> client;
    Networks networks{*defaults, NetworkServices{}};
    std::unique_ptr<WindowRegistry> windows = std::make_unique<WindowRegistry>(*client, *defaults, networks);

private:
    std::unique_ptr<ChatClient> makeClient(bool logsIMs) {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers};
        if (logsIMs) {
            defaults->set(Transcripts::Keys::ims, true);
            defaults->set(Transcripts::Keys::folder, qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Velmorin Logs");
            environment.services.transcripts = std::make_shared<FileTranscripts>(*defaults);
        }
        return std::make_unique<ChatClient>(std::move(environment));
    }
};

} // namespace velmorin
