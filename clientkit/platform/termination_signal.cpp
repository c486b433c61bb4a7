#include "clientkit/platform/termination_signal.hpp"

#include "clientkit/keychain/keychain.hpp"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velmorin {
namespace {

int signalPipe[2] = {-1, -1};
constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

void writeSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the main thread reads the byte.
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

// Once the program is ending, another ending signal (a logout sends SIGTERM, then SIGHUP) must not
// kill it halfway through writing what it keeps. A handler, unlike SIG_IGN, is not inherited by the
// programs it starts afterwards.
void ignoreSignal(int) {}

void handleQuitSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int quit : quitSignals) {
        sigaction(quit, &action, nullptr);
    }
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
        onSignal_();
    });
    // A keyring prompt waited on in the main thread holds this thread's loop; the wait watches the pipe.
    Keychain::watchQuitSignal(signalPipe[1]);
    handleQuitSignals(writeSignal);
}

TerminationSignal::~TerminationSignal() {
    handleQuitSignals(ignoreSignal);
    Keychain::watchQuitSignal(-1);
}

} // namespace velmorin
