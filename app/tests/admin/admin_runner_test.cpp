// The action runner, the password sheet and the result view on a real operator session: actions sent
// at once or after the password, refusals, cancelling, a pane gone before its answer, the time-out,
// and what the result view shows and copies.
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/tests/diagnostic_log_text.hpp"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace velmorin {
namespace {

using testing::AdminTest;
using testing::shownText;

class RunnerTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        signOn(ada, "Ada", "op-secret-7");
        pane = std::make_unique<QWidget>();
        pane->resize(420, 200);
        runner = new AdminRunner(ada->operators(), ada.timers, pane.get());
        attachPasswordSheet(*pane, *runner, [this] { ++reloads; });
        pane->show();
    }

    std::vector<AdminAction> actions() const {
        std::vector<AdminAction> sent;
        for (const auto& message : server.receivedOf<client::AdminActionMessage>()) {
            sent.push_back(message.action);
        }
        return sent;
    }

    AdminPasswordSheet* sheet() const { return pane->findChild<AdminPasswordSheet*>("adminPasswordSheet"); }

    std::unique_ptr<QWidget> pane;
    AdminRunner* runner = nullptr;
    int reloads = 0;
};

TEST_F(RunnerTest, KickGoesAtOnceAndBanWaitsForThePassword) {
    std::vector<std::string> changes;
    for (const auto& [signal, name] : std::vector<std::pair<void (AdminRunner::*)(), std::string>>{
             {&AdminRunner::busyChanged, "busy"},
             {&AdminRunner::messageChanged, "message"},
             {&AdminRunner::codesChanged, "codes"},
             {&AdminRunner::errorChanged, "error"}}) {
        QObject::connect(runner, signal, pane.get(), [&changes, name] { changes.push_back(name); });
    }
    // The member acted on is signed on, so that the server can sign them off.
    signOn(grace, "Grace", "hopper");
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, [this] { ++reloads; });
    EXPECT_TRUE(runner->busy());
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_TRUE(testing::eventually([&] { return reloads == 1; }));
    EXPECT_FALSE(runner->busy());
    EXPECT_EQ(runner->message(), "Signed Grace off.");
    EXPECT_EQ(actions(), (std::vector<AdminAction>{{.kind = "kick", .target = "1002"}}));
    // Only real changes are told, the reply's in the order busy, message, codes, error.
    EXPECT_EQ(changes, (std::vector<std::string>{"busy", "busy", "message"}));

    // A ban waits in the sheet; nothing is sent until Confirm, and Confirm wants a password.
    runner->run(AdminAction{.kind = "ban", .target = "1002"}, [this] { ++reloads; });
    ASSERT_NE(runner->pending(), std::nullopt);
    AdminPasswordSheet* shown = sheet();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shownText(shown->findChild<QLabel*>("summary")),
              "Ban 1002? They're signed off now and can't sign on again until unbanned.");
    EXPECT_EQ(runner->message(), "Signed Grace off.");
    auto* field = shown->findChild<QLineEdit*>("password");
    auto* confirm = shown->findChild<QPushButton*>("confirm");
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(shown->isVisible());
    testing::saveScreenshots(*shown, "admin-password-sheet");
    QTest::keyClicks(field, " op-secret-7");
    EXPECT_TRUE(confirm->isEnabled());
    // Typed with a leading blank: sent exactly as typed, so the server refuses it.
    confirm->click();
    EXPECT_EQ(runner->pending(), std::nullopt);
    ASSERT_TRUE(testing::eventually([&] { return reloads == 2; }));
    EXPECT_EQ(actions().back().password, " op-secret-7");
    EXPECT_EQ(runner->error(), "That isn't your password. Enter the one you sign on with.");
    EXPECT_EQ(runner->message(), std::nullopt);

    runner->run(AdminAction{.kind = "ban", .target = "1002"}, [this] { ++reloads; });
    ASSERT_NE(sheet(), nullptr);
    QTest::keyClicks(sheet()->findChild<QLineEdit*>("password"), "op-secret-7");
    QTest::keyClick(sheet()->findChild<QLineEdit*>("password"), Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return reloads == 3; }));
    EXPECT_EQ(runner->message(), "Banned Grace.");
    EXPECT_EQ(actions().size(), 3U);

    // Cancel sends nothing and keeps the outcome; so does Escape.
    for (const bool escape : {false, true}) {
        runner->run(AdminAction{.kind = "unban", .target = "1002"}, [this] { ++reloads; });
        ASSERT_NE(sheet(), nullptr);
        QTest::keyClicks(sheet()->findChild<QLineEdit*>("password"), "typed");
        if (escape) {
            QTest::keyClick(sheet(), Qt::Key_Escape);
        } else {
            sheet()->findChild<QPushButton*>("cancel")->click();
        }
        EXPECT_EQ(runner->pending(), std::nullopt);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(sheet(), nullptr);
    }
    QTest::qWait(50);
    EXPECT_EQ(actions().size(), 3U);
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(runner->message(), "Banned Grace.");
}

TEST_F(RunnerTest, AGonePaneHearsNothing) {
    server.admin().holding = true;
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, [this] { ++reloads; });
    ASSERT_TRUE(testing::eventually([&] { return actions().size() == 1; }));
    pane.reset();
    server.releaseAdminAnswers();
    QTest::qWait(100);
    ada.timers.advance(AdminRunner::answerTime);
    EXPECT_EQ(reloads, 0);
}

TEST_F(RunnerTest, AServerThatNeverAnswersEndsTheWait) {
    server.admin().answerNext<client::AdminActionMessage>("kick", std::nullopt);
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, [this] { ++reloads; });
    ASSERT_TRUE(testing::eventually([&] { return actions().size() == 1; }));
    ada.timers.advance(AdminRunner::answerTime - std::chrono::seconds(1));
    EXPECT_TRUE(runner->busy());
    ada.timers.advance(std::chrono::seconds(1));
    EXPECT_FALSE(runner->busy());
    EXPECT_EQ(runner->error(), std::string(AdminRunner::noAnswer));
    EXPECT_EQ(reloads, 1);

    // An answer of another case leaves the wait to the time-out as well. Two runs out at once time out
    // one after the other, each outcome kept and each reload run; busy holds until both are over.
    server.admin().answerNext<client::AdminActionMessage>("clearWarning", server::Ok{});
    server.admin().holding = true;
    runner->run(AdminAction{.kind = "clearWarning", .target = "1002"}, [this] { ++reloads; });
    runner->run(AdminAction{.kind = "notice", .target = "1002", .text = "Hi"}, [this] { ++reloads; });
    EXPECT_EQ(runner->error(), std::nullopt);
    ASSERT_TRUE(testing::eventually([&] { return actions().size() == 3; }));
    // A second at a time, so that the connection's own pings are answered on the way.
    for (int second = 0; second < AdminRunner::answerTime.count(); ++second) {
        ada.timers.advance(std::chrono::seconds(1));
        QTest::qWait(2);
    }
    EXPECT_EQ(runner->error(), std::string(AdminRunner::noAnswer));
    EXPECT_FALSE(runner->busy());
    EXPECT_EQ(reloads, 3);
    // Only the newest run's late answer replaces the time-out.
    server.releaseAdminAnswers();
    ASSERT_TRUE(testing::eventually([&] { return reloads == 4; }));
    EXPECT_EQ(runner->message(), "Grace will see the notice at their next sign-on.");
    EXPECT_EQ(runner->error(), std::nullopt);
    EXPECT_FALSE(runner->busy());
    QTest::qWait(50);
    EXPECT_EQ(reloads, 4);
}

// What the operator saw after each reload: the outcome then kept.
struct Seen {
    std::optional<std::string> message;
    std::optional<std::string> error;
    bool busy;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& seen, std::ostream* out) {
        *out << "{" << seen.message.value_or("-") << " | " << seen.error.value_or("-") << " | "
             << (seen.busy ? "busy" : "idle") << "}";
    }
};

TEST_F(RunnerTest, OverlappingRunsAreEachAnsweredInOrder) {
    signOn(grace, "Grace", "hopper");
    std::vector<Seen> seen;
    const auto reload = [&] { seen.push_back({runner->message(), runner->error(), runner->busy()}); };

    // Both sent before either is answered: the first's answer and reload are not lost to the second.
    server.admin().holding = true;
    runner->run(AdminAction{.kind = "notice", .target = "1002", .text = "Hi"}, reload);
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, reload);
    ASSERT_TRUE(testing::eventually([&] { return actions().size() == 2; }));
    server.releaseAdminAnswers();
    ASSERT_TRUE(testing::eventually([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<Seen>{{"Sent Grace the notice.", std::nullopt, true},
                                       {"Signed Grace off.", std::nullopt, false}}));

    // A second answer that overtakes the first (which the server never gives) waits for the first
    // to end, so that the newest outcome is the one left on screen.
    seen.clear();
    server.admin().answerNext<client::AdminActionMessage>("clearWarning", std::nullopt);
    runner->run(AdminAction{.kind = "clearWarning", .target = "1002"}, reload);
    server.admin().answerNext<client::AdminActionMessage>(
        "kick", server::Error{.message = "That member isn't signed on.", .code = ErrorCode::notOnline});
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, reload);
    ASSERT_TRUE(testing::eventually([&] { return actions().size() == 4; }));
    QTest::qWait(50);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(runner->busy());
    for (int second = 0; second < AdminRunner::answerTime.count(); ++second) {
        ada.timers.advance(std::chrono::seconds(1));
        QTest::qWait(2);
    }
    ASSERT_TRUE(testing::eventually([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<Seen>{{std::nullopt, std::string(AdminRunner::noAnswer), false},
                                       {std::nullopt, "That member isn't signed on.", false}}));
    EXPECT_EQ(runner->error(), "That member isn't signed on.");
}

TEST_F(RunnerTest, SignedOffEndsAtOnce) {
    ada->signOff();
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, [this] { ++reloads; });
    EXPECT_FALSE(runner->busy());
    EXPECT_EQ(runner->error(), "Not connected.");
    EXPECT_EQ(reloads, 1);
}

TEST_F(RunnerTest, ResultViewShowsAndCopiesTheReset) {
    SecretClipboard secrets([](std::chrono::milliseconds, QObject*, std::function<void()>) {});
    AdminResult result(*runner, {}, secrets);
    result.resize(420, 120);
    EXPECT_TRUE(result.isHidden());

    runner->run(
        AdminAction{.kind = "resetPassword", .target = std::to_string(server.account("Grace")->number)},
        [this] { ++reloads; });
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->findChild<QPushButton*>("confirm")->text(), "Reset Password");
    QTest::keyClicks(sheet()->findChild<QLineEdit*>("password"), "op-secret-7");
    sheet()->findChild<QPushButton*>("confirm")->click();
    ASSERT_TRUE(testing::eventually([&] { return reloads == 1; }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(runner->codes().size(), 1U);
    const std::string temporary = runner->codes().front();
    EXPECT_EQ(temporary, server.account("Grace")->password);
    EXPECT_EQ(shownText(result.findChild<QWidget*>("message")->findChild<QLabel*>("text")),
              "Pass this along to Grace.");
    EXPECT_EQ(result.findChild<QLabel*>("link"), nullptr);
    testing::saveScreenshots(result, "admin-result-reset");
    result.findChild<QPushButton*>("copy")->click();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text().toStdString(), temporary);
    EXPECT_TRUE(copied->hasFormat(SecretClipboard::hintFormat));

    // Neither the operator's password nor the new one reaches the diagnostic log.
    const std::string log = testing::diagnosticLog();
    EXPECT_EQ(log.find("op-secret-7"), std::string::npos);
    EXPECT_EQ(log.find(temporary), std::string::npos);
    EXPECT_NE(log.find("admin action: resetPassword"), std::string::npos);

    // A refusal hides the codes.
    server.admin().answerNext<client::AdminActionMessage>(
        "kick", server::Error{.message = "That member isn't signed on.", .code = ErrorCode::notOnline});
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, [this] { ++reloads; });
    ASSERT_TRUE(testing::eventually([&] { return reloads == 2; }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(result.findChild<QPushButton*>("copy"), nullptr);
    EXPECT_EQ(shownText(result.findChild<QWidget*>("error")->findChild<QLabel*>("text")),
              "That member isn't signed on.");
    EXPECT_TRUE(runner->codes().empty());

    // A 20,000-character refusal takes a failure line's few lines, the whole in its tooltip and in a copy.
    const std::string refusal = "Refused \u202E" + std::string(20'000, 'r') + " END";
    server.admin().answerNext<client::AdminActionMessage>("kick", server::Error{.message = refusal});
    runner->run(AdminAction{.kind = "kick", .target = "1002"}, [this] { ++reloads; });
    ASSERT_TRUE(testing::eventually([&] { return reloads == 3; }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* text = result.findChild<QWidget*>("error")->findChild<QLabel*>("text");
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->heightForWidth(400), (FailureLine::bounds.lines + 1) * text->fontMetrics().lineSpacing());
    EXPECT_EQ(text->toolTip(), QString::fromStdString(refusal));
    EXPECT_EQ(PlainByDefault::sentText(*text).text, QString::fromStdString(refusal));
    EXPECT_EQ(text->text().count(QChar(0x2026)), 1);
}

} // namespace
} // namespace velmorin
