#pragma once
// Every request the member makes of an outside network ends: with the network's answer, or with the
// client's own when the network gives none in `answerTimeout`. The engines keep no clock, so the wait
// is kept here, beside the connection that asks: it names each request as it asks and as the answer
// comes, and what runs out is handed back to it, to be said in the window that asked.
#include "clientkit/platform/timers.hpp"
#include "protocol/keeping/kept.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace velmorin {

class OutsideRequests {
public:
    enum class Kind { info, message, icon };
    struct Request {
        Kind kind;
        // The buddy's key for an info, the message id for an IM, the hash for an icon.
        std::string key;
        bool operator==(const Request&) const = default;
    };
    struct RequestHash {
        std::size_t operator()(const Request& request) const {
            return std::hash<std::string>{}(request.key) ^ (static_cast<std::size_t>(request.kind) << 1);
        }
    };

    static constexpr std::chrono::seconds answerTimeout{60};

    // Without timers nothing is waited for (views' tests).
    OutsideRequests(Timers* timers, std::function<void(const Request&)> ranOut);
    ~OutsideRequests();

    // (Re)starts the wait for the request's answer. The icons a server names are many, so the waits
    // are kept by the one keeping rule: past the bound the oldest ends at once, as if it ran out.
    void asked(const Request& request);
    void answered(const Request& request);
    bool waits(const Request& request) const { return waiting_.contains(request); }
    // The sign-on ended: nothing more is waited for.
    void clear();

private:
    void arm();
    void due();
    void ranOut(const std::vector<Request>& requests);

    Timers* timers_;
    std::unique_ptr<Timer> timer_;
    std::function<void(const Request&)> ranOut_;
    // Each request's deadline on the timers' continuous clock.
    Keeping::KeptMap<Request, Timers::Duration, RequestHash> waiting_;
};

} // namespace velmorin
