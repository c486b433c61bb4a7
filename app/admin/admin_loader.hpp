#pragma once
// A pane's reads: each admin query is answered to the pane only while the pane lives, and a query the
// server leaves unanswered for `answerTime` counts as failed (its late answer still arrives after).
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"
#include "protocol/records/admin/admin_query.hpp"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace velmorin {

class Operators;
class Timer;
class Timers;

class AdminLoader : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds answerTime{30};
    static constexpr std::string_view noAnswer = "The server didn't answer. Refresh to try again.";

    // The parent is the pane: the loader and its waits end with it.
    AdminLoader(Operators& operators, Timers& timers, QObject* parent);
    ~AdminLoader() override;

    using Done = std::function<void(const Answer<AdminData>& answer)>;
    void load(const AdminQuery& query, Done done);

private:
    struct Wait {
        std::unique_ptr<Timer> timer;
        bool answered = false;
        bool timedOut = false;
    };

    Operators& operators_;
    Timers& timers_;
    std::map<uint64_t, Wait> waits_;
    uint64_t next_ = 0;
};

} // namespace velmorin
