// A Velmorin server to sign on to while trying the client: the loopback test server on 127.0.0.1 over
// TLS with a certificate of its own, an account "demo" (password "demo") and a few members who are
// always there and answer. Test-only: nothing here is installed. It prints "127.0.0.1:<port>" once it
// listens and runs until it is stopped.
#include "testing/server/loopback_server.hpp"
#include "testing/server/test_certificates.hpp"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

namespace {

using velmorin::testing::LoopbackServer;

struct Resident {
    const char* name;
    const char* avatar;
    std::string (*answer)(const std::string& text);
};

const Resident residents[] = {
    {"Ada", "\U0001F9EE", [](const std::string& text) { return "You said \"" + text + "\". Noted in my engine."; }},
    {"Grace", "\U0001F41B", [](const std::string&) { return std::string("Found a bug? Tell me everything."); }},
    {"Linus", "\U0001F427", [](const std::string& text) { return std::to_string(text.size()) + " bytes. Ship it."; }},
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        LoopbackServer::Options options;
        options.tls = velmorin::testing::TestCertificates::selfSigned("localhost");
        options.capabilities->push_back("imHistory");
        options.motd = "Welcome to the Velmorin test server. Ada, Grace and Linus answer your IMs.";
        options.software = "velmorin-test-server";
        LoopbackServer server(options);

        LoopbackServer::Account& demo = server.addAccount("demo", "demo");
        for (const Resident& resident : residents) {
            LoopbackServer::Account& member = server.addAccount(resident.name, "not-for-signing-on");
            member.avatar = resident.avatar;
            member.answers = resident.answer;
            demo.buddies.push_back(resident.name);
        }
        server.addRoom("The Lobby", "Chat", "Say hello");

        std::printf("127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmorin-test-server: %s\n", error.what());
        return 1;
    }
}
