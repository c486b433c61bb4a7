/*
 * Sends each message to the system log and to DiagnosticLog under the channel's category; info()
 * and error() differ only in the priority and level word they pass. The channels are created on
 * first use.
 */
#include "clientkit/logging/log.hpp"

#include "clientkit/logging/diagnostic_log.hpp"

#include <syslog.h>

namespace velmorin {
namespace {

// The system log names the application by the same identifier wherever it runs.
constexpr const char* systemLogIdentifier = "org.corkhollow.Blimmet";

void toSystemLog(int priority, const std::string& category, std::string_view message) {
    // The static makes openlog() run once, before the first syslog() call, even with several
    // threads.
    static const bool opened = [] {
        openlog(systemLogIdentifier, LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    // Only the system log gets this escaped copy, because append() escapes for itself and would
    // double the backslashes.
    const std::string line = DiagnosticLog::escaped(message);
    syslog(priority, "[%s] %s", category.c_str(), line.c_str());
}

} // namespace

LogChannel::LogChannel(std::string category) : category_(std::move(category)) {}

void LogChannel::info(std::string_view message) const {
    toSystemLog(LOG_INFO, category_, message);
    DiagnosticLog::shared().append("info", category_, message);
}

void LogChannel::error(std::string_view message) const {
    toSystemLog(LOG_ERR, category_, message);
    DiagnosticLog::shared().append("ERROR", category_, message);
}

namespace Log {
const LogChannel& connection() {
    static const LogChannel channel("connection");
    return channel;
}
const LogChannel& session() {
    static const LogChannel channel("session");
    return channel;
}
const LogChannel& app() {
    static const LogChannel channel("app");
    return channel;
}
} // namespace Log

} // namespace velmorin
