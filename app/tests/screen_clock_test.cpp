// Times on screen count from the app's one clock and move with one shared ticker: an operators' Inbox
// row's age moves on as the clock does, only while it is shown, and a row that goes takes its rule with it.
#include "app/admin/admin_inbox_pane.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QLabel>
#include <QListWidget>

namespace velmorin {
namespace {

class ScreenClockTest : public testing::SessionFixture {
protected:
    Date now_ = dateFromMilliseconds(1'700'000'000'000);
    ScreenClock::Held held_{[this] { return now_; }};
};

QString ageOf(const AdminInboxPane& pane) {
    const QWidget* row = pane.list().itemWidget(pane.list().item(0));
    return row != nullptr ? row->findChild<QLabel*>(QStringLiteral("inboxTime"))->text() : QString();
}

TEST_F(ScreenClockTest, AnInboxRowsAgeFollowsTheHeldClockAtEachTickWhileShown) {
    const std::unique_ptr<ChatClient> client = makeClient();
    AdminInboxPane pane({.operators = client->operators(), .signedOn = [] { return false; }});
    const int64_t sent = roundedMilliseconds(now_) - 5'000;
    pane.preview(
        {HostConversation{.name = "Bob",
                          .number = 7,
                          .avatar = "B",
                          .last = HostMessage{.id = 1, .fromMember = true, .text = "help?", .at = sent}}});
    const auto ageAt = [sent](Date now) {
        return QString::fromStdString(
            HostChatRules::relativeTime(sent, roundedMilliseconds(now), TimeTexts::localeName()));
    };
    // Built hidden, counted from the held clock, not the system's.
    EXPECT_EQ(ageOf(pane), ageAt(now_));
    pane.show();
    EXPECT_TRUE(ScreenClock::ticking(ScreenClock::Cadence::minute));

    // 85 seconds on, the row says so at the next tick, not before.
    const QString shownFirst = ageOf(pane);
    now_ += std::chrono::seconds(85);
    EXPECT_EQ(ageOf(pane), shownFirst);
    ScreenClock::tick(ScreenClock::Cadence::minute);
    EXPECT_EQ(ageOf(pane), ageAt(now_));
    EXPECT_NE(ageOf(pane), shownFirst);

    // Hidden, a tick passes it by; shown again, it is counted afresh at once.
    pane.hide();
    const QString hidden = ageOf(pane);
    now_ += std::chrono::hours(3);
    ScreenClock::tick(ScreenClock::Cadence::minute);
    EXPECT_EQ(ageOf(pane), hidden);
    pane.show();
    EXPECT_EQ(ageOf(pane), ageAt(now_));

    // Rows made again (the list replaced) leave no rule of the old ones behind to run at a tick.
    pane.preview({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScreenClock::tick(ScreenClock::Cadence::minute);
    EXPECT_EQ(pane.list().count(), 0);
}

// A label's rule can read a clock of its own (an outside connection's), and a later rule replaces the first.
TEST_F(ScreenClockTest, ALabelFollowsTheClockItWasGivenAndItsLatestRule) {
    QLabel label;
    Date own = dateFromMilliseconds(0);
    const auto seconds = [](Date now) { return QString::number(roundedMilliseconds(now) / 1000); };
    ScreenClock::follow(label, ScreenClock::Cadence::second, seconds, [&own] { return own; });
    EXPECT_EQ(label.text(), QStringLiteral("0"));
    label.show();
    own += std::chrono::seconds(2);
    ScreenClock::tick(ScreenClock::Cadence::second);
    EXPECT_EQ(label.text(), QStringLiteral("2"));
    ScreenClock::follow(label, ScreenClock::Cadence::minute, [](Date) { return QStringLiteral("minutes"); });
    ScreenClock::tick(ScreenClock::Cadence::second);
    EXPECT_EQ(label.text(), QStringLiteral("minutes"));
    label.setText(QStringLiteral("changed"));
    ScreenClock::tick(ScreenClock::Cadence::second);
    EXPECT_EQ(label.text(), QStringLiteral("changed")) << "no longer on the second's ticker";
    ScreenClock::tick(ScreenClock::Cadence::minute);
    EXPECT_EQ(label.text(), QStringLiteral("minutes"));
}

} // namespace
} // namespace velmorin
