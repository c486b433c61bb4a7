#pragma once
// The one way a pane of the admin panel acts: an action that needs the operator's password waits in
// `pending` for the password sheet; any other is sent at once, and its outcome (the server's sentence
// and codes, or the error) is kept for the result view. Each run waits at most `answerTime`: a server
// that never answers ends the wait with a sentence of its own.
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
    static constexpr std::string_view noAnswer = "The server didn't answer. Refresh to see whether it was done.";

    AdminRunner(Operators& operators, Timers& timers, QObject* parent = nullptr);
    ~AdminRunner() override;

    bool busy() const { return busy_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::vector<std::string>& codes() const { return codes_; }
    const std::optional<AdminAction>& pending() const { return pending_; }

    // Asks for the password first when the action needs one and carries none (an empty one counts);
    // otherwise sends it. `then` runs after the answer is kept, a refusal and a time-out included, and
    // never once the runner is gone.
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
    struct Run {
        std::unique_ptr<Timer> timer;
        // Neither answered nor timed out.
        bool out = true;
    };

    void answered(uint64_t id, const Answer<AdminActionResult>& answer, const std::function<void()>& then);
    void timedOut(uint64_t id, const std::function<void()>& then);
    void keep(const std::optional<std::string>& message, const std::vector<std::string>& codes,
              const std::optional<std::string>& error);
    void updateBusy();
    void setBusy(bool value);

    Operators& operators_;
    Timers& timers_;
    bool busy_ = false;
    std::optional<std::string> message_;
    std::optional<std::string> error_;
    std::vector<std::string> codes_;
    std::optional<AdminAction> pending_;
    std::map<uint64_t, Run> runs_;
    uint64_t newest_ = 0;
};

} // namespace velmorin
