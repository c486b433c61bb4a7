#pragma once
// Puts a secret (a backup phrase, a recovery code) on the clipboard so that clipboard managers are told
// not to keep it, and takes it off again after a while and when the application quits, unless the
// member has copied something else since.
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace velmorin {

class SecretClipboard : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds lifetime{60};
    // Runs `then` once after `delay`, for as long as `context` lives.
    using Schedule =
        std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> then)>;

    // The application's one instance; clears at quit.
    static SecretClipboard& shared();
    explicit SecretClipboard(Schedule schedule = {}, QObject* parent = nullptr);

    // Replaces the clipboard's content with the text, marked as a secret.
    void offer(const QString& secret);
    // Empties the clipboard if it still holds exactly the last secret offered.
    void clearIfUnchanged();
    // Tests drive the clock.
    void setSchedule(Schedule schedule) { schedule_ = std::move(schedule); }

    static constexpr const char* hintFormat = "x-kde-passwordManagerHint";

private:
    Schedule schedule_;
    QString offered_;
    // A later offer outdates the earlier one's timer.
    quint64 generation_ = 0;
};

} // namespace velmorin
