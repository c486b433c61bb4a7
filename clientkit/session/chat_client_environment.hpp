#pragma once
// What a session runs on: settings, timers, idle time, the platform's watchers and the services. Tests
// hand in their own; the application takes the defaults.
#include "clientkit/session/session_services.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/wire/reconnect_policy.hpp"

#include <QList>
#include <QSslCertificate>

#include <chrono>
#include <functional>
#include <memory>

namespace velmorin {

class IdleSource;
class NetworkPath;
class NowPlaying;
class SleepWake;
class Timers;
class UserDefaults;

// What the session runs on; every member has a working default.
struct ChatClientEnvironment {
    UserDefaults* defaults = nullptr; // the installation's settings when absent
    Timers* timers = nullptr;         // the system's timers when absent
    IdleSource* idle = nullptr;       // the system's idle time when absent
    std::function<double()> random;   // uniform from 0 to 1 inclusive; the reconnect spread
    // Trusted like the system's roots (tests): given with the session, never by a message.
    Keeping::MemberKeyed<QList<QSslCertificate>> extraTrustedRoots;
    SessionServices services;
    ReconnectPolicy reconnectPolicy{};
    // How long a signed-on connection must last before the reconnect attempts count from the start
    // again, so that a server failing right after each welcome meets the policy's back-off.
    std::chrono::milliseconds steadyConnection = std::chrono::minutes(1);
    // The computer's sleep and wake, and its network path; the system's own watchers when absent.
    std::shared_ptr<SleepWake> sleepWake;
    std::shared_ptr<NetworkPath> networkPath;
    // What this computer is playing; the desktop's players and games when absent.
    std::shared_ptr<NowPlaying> nowPlaying;
};

} // namespace velmorin
