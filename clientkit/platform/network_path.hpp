#pragma once
// Whether the computer has a usable network, as the system reports it. Where the system offers no
// report (no backend, no session) the path is "not available" and never changes. The session retries
// a pending reconnect at once when the path becomes satisfied.
#include <QObject>

#include <memory>
#include <string_view>

namespace velmorin {

class NetworkPath : public QObject {
    Q_OBJECT

public:
    // The system's own levels, from nothing known to the whole internet.
    enum class Reachability { unknown, disconnected, local, site, online };

    // The system's report (network information backend); not available when it has none.
    static std::unique_ptr<NetworkPath> system();
    // A path that reports nothing; tests and platform wiring call `report` on it.
    static std::unique_ptr<NetworkPath> unavailable();
    // A path fed only through `report`, starting at the given level.
    static std::unique_ptr<NetworkPath> manual(Reachability start);

    bool available() const { return available_; }
    Reachability reachability() const { return reachability_; }
    // Some network is up: a server may be reachable again.
    bool isSatisfied() const;
    // The level as the log names it.
    static std::string_view word(Reachability reachability);

    // Takes a report; emits `updated` when the level changed.
    void report(Reachability reachability);

signals:
    void updated(velmorin::NetworkPath::Reachability reachability);

private:
    NetworkPath(bool available, Reachability start);

    bool available_;
    Reachability reachability_;
};

} // namespace velmorin
