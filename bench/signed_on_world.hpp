#pragma once
// Ada signed on to the loopback server, in the room Den and the group chat Crowd, with Grace on her
// buddy list and her usual windows open: the buddy list, an IM with Grace, Den, Crowd and Settings.
// The benchmarks that send a server's messages to a member with her windows open start from here.
#include "app/frame/window_registry.hpp"
#include "bench/bench_session.hpp"
#include "bench/catalogue_messages.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "testing/server/loopback_server.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace velmorin::bench {

// Runs the event loop until the condition holds; aborts after ten seconds, saying what didn't happen.
inline void waitFor(const std::function<bool()>& condition, const char* what, qint64 milliseconds = 10'000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) {
            std::fprintf(stderr, "%s\n", what);
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

struct SignedOnWorld {
    explicit SignedOnWorld(bool logsIMs = false, bool logsChats = false) : session(logsIMs, logsChats) {
        server.addAccount("Grace", "hopper");
        server.addAccount("Ada", "lovelace").buddies.push_back("Grace");
        server.addRoom("Den");
        ChatClient& client = *session.client;
        client.signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        waitFor([&] { return client.state() == ChatClient::State::signedOn; }, "Ada didn't sign on");
        WindowRegistry& windows = *session.windows;
        // The main window shows the buddy list and gives the session its window openers.
        windows.open("main");
        client.rooms().join("Den");
        waitFor([&] { return client.rooms().rooms().contains("den"); }, "Ada didn't get into Den");
        chat = server.residentStartsGroupChat("Grace", "Crowd", {"Ada"});
        waitFor([&] { return !client.groupChats().groupChatInvites().empty(); },
                "no invitation to Crowd came");
        client.groupChats().answerGroupChatInvite(chat, true);
        waitFor([&] { return client.groupChats().groupChats().contains(chat); }, "Ada didn't join Crowd");
        windows.open("im", "grace");
        windows.open("room", "den");
        windows.open("groupchat", chat);
        windows.open("settings");
        // Crowd keeps its lines once its window's history has come.
        waitFor([&] { return client.groupChats().groupChatLines().contains(chat); },
                "Crowd's history didn't come");
        QCoreApplication::processEvents();
        places.byField = {{"room", "Den"}, {"chat", chat}};
    }

    // Declared first, so that it goes last: the session's socket closes before the server's.
    testing::LoopbackServer server;
    BenchSession session;
    std::string chat;
    OpenPlaces places;
};

} // namespace velmorin::bench
