#pragma once
// The one way a pane of the admin panel acts: an action that needs the operator's password waits in
// `pending` for the password sheet; any other is sent at once, and its outcome (the server's sentence
// and codes, or the error) is kept for the result view. Each run waits at most `answerTime`: a server
// that never answers ends the wait with a sentence of its own. Runs that overlap are each answered, in
// the order they were sent: every outcome is kept in turn and every `then` runs, so the last one sent
// is what stays on screen.
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_action.hpp"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class Operators;
class Timer;
class Timers;
struct AdminActionResult;

class AdminRunner : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds answerTime{30};
    static constexpr std::string_view noAnswer =
        "The server didn't answer. Refresh to see whether it was done.";

    AdminRunner(Operators& operators, Timers& timers, QObject* parent = nullptr);
    ~AdminRunner() override;

    bool busy() const { return busy_; }
    const std::optional<std::string>& message() const { return message_; }
    // What was sent, for the window's logic; the result shows `refusal()`.
    std::optional<std::string> error() const {
        return error_ ? std::optional(error_->reason.sent()) : std::nullopt;
    }
    // The same with the pieces of a sentence the session wrote around a name, for the result to show.
    const std::optional<Refusal>& refusal() const { return error_; }
    const std::vector<std::string>& codes() const { return codes_; }
    const std::optional<AdminAction>& pending() const { return pending_; }

    // Asks for the password first when the action needs one and carries none (an empty one counts);
    // otherwise sends it. `then` runs after the answer is kept, a refusal and a time-out included, and
    // never once the runner is gone. An answer that overtakes an earlier run's waits for it.
    void run(AdminAction action, std::function<void()> then);
    // Forgets the last message and error, not the codes: a pane's selection moved on.
    void clearMessage();
    // The password sheet takes the action back when it closes.
    void setPending(const std::optional<AdminAction>& action);

signals:
    void busyChanged();
    void messageChanged();
    void errorChanged();
    void codesChanged();
    void pendingChanged();

private:
    struct Outcome {
        std::optional<std::string> message;
        std::vector<std::string> codes;
        std::optional<Refusal> error;
    };
    struct Run {
        std::unique_ptr<Timer> timer;
        std::function<void()> then;
        // Present once answered or timed out; `applied` once kept and its `then` has run.
        std::optional<Outcome> outcome;
        bool applied = false;
    };

    void answered(uint64_t id, const Answer<AdminActionResult>& answer);
    void timedOut(uint64_t id);
    // Keeps the outcomes of the oldest runs that are over, in the order they were sent, up to the
    // first one still out.
    void applyInOrder();
    void keep(const Outcome& outcome);
    void updateBusy();
    void setBusy(bool value);

    Operators& operators_;
    Timers& timers_;
    bool busy_ = false;
    std::optional<std::string> message_;
    std::optional<Refusal> error_;
    std::vector<std::string> codes_;
    std::optional<AdminAction> pending_;
    std::map<uint64_t, Run> runs_;
    uint64_t newest_ = 0;
};

} // namespace velmorin
