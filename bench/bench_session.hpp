#pragma once
// A session without sockets for the benchmarks that open windows: in-memory settings, timers that run
// only when told, the outside-networks store and the window registry; with `logsIMs`, IMs saved to chat
// logs in the run's data folder, as a member who keeps them has it; with `logsChats`, rooms and group
// chats logged too, and the settings in a file there, so that what saves them costs what it does.
#include "app/frame/window_registry.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"

#include <QDir>

#include <memory>

namespace velmorin {

struct BenchSession {
    explicit BenchSession(bool logsIMs = false, bool logsChats = false)
        : defaults(logsChats ? fileSettings() : UserDefaults::inMemory()),
          client(makeClient(logsIMs, logsChats)) {}

    std::unique_ptr<UserDefaults> defaults;
    ManualTimers timers;
    // The chat logs, when they are kept.
    std::shared_ptr<FileTranscripts> logs;
    std::unique_ptr<ChatClient> client;
    Networks networks{*defaults, NetworkServices{}};
    std::unique_ptr<WindowRegistry> windows = std::make_unique<WindowRegistry>(*client, *defaults, networks);

private:
    static std::unique_ptr<UserDefaults> fileSettings() {
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME");
        QDir().mkpath(folder);
        return UserDefaults::atFile(folder + "/settings.json");
    }
    std::unique_ptr<ChatClient> makeClient(bool logsIMs, bool logsChats) {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers};
        if (logsIMs || logsChats) {
            defaults->set(Transcripts::Keys::ims, logsIMs);
            defaults->set(Transcripts::Keys::rooms, logsChats);
            defaults->set(Transcripts::Keys::groupChats, logsChats);
            defaults->set(Transcripts::Keys::folder,
                          qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Velmorin Logs");
            logs = std::make_shared<FileTranscripts>(*defaults);
            environment.services.transcripts = logs;
        }
        return std::make_unique<ChatClient>(std::move(environment));
    }
};

} // namespace velmorin
