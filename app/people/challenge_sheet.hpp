#pragma once
// The sheet that answers an incoming challenge: the game, its app, the member's record against the
// challenger and a countdown. Only an answer closes it: Escape declines, and every other way of
// closing it is ignored; the buddy list takes it away when its invite goes.
#include "clientkit/session/records/challenge_invite.hpp"
#include "protocol/records/apps/app_records.hpp"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmorin {

class Apps;

class ChallengeSheet : public QDialog {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;

    ChallengeSheet(Apps& apps, ChallengeInvite invite, Clock now, QWidget* parent = nullptr);

    const ChallengeInvite& invite() const { return invite_; }
    const std::optional<AppRecord>& record() const { return record_; }
    QLabel& countdownLine() const { return *countdown_; }
    QLabel& recordLine() const { return *record_line_; }
    // The second's tick, driven by tests.
    void tick();

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(bool accept);

    Apps& apps_;
    const ChallengeInvite invite_;
    Clock now_;
    std::optional<AppRecord> record_;
    QLabel* record_line_;
    QLabel* countdown_;
    QPushButton* accept_;
    bool answered_ = false;
};

} // namespace velmorin
