// The Server and Invites panes on a real operator session: loading, the editors and their actions,
// failures and time-outs of loads, invite batches, join links and revoking; and their pictures.
#include "app/admin/admin_invites_pane.hpp"
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_server_pane.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>

namespace velmorin {
namespace {

using testing::AdminTest;
using testing::settle;
using testing::shownText;

template <class T> T* visibleChild(const QWidget& parent, const QString& name) {
    for (T* found : parent.findChildren<T*>(name)) {
        if (found->isVisibleTo(&parent)) {
            return found;
        }
    }
    ADD_FAILURE() << "no visible " << name.toStdString();
    return nullptr;
}

class PanesTest : public AdminTest {
protected:
    std::vector<AdminAction> actions() const {
        std::vector<AdminAction> sent;
        for (const auto& message : server.receivedOf<client::AdminActionMessage>()) {
            sent.push_back(message.action);
        }
        return sent;
    }
    std::size_t queries() const { return server.receivedOf<client::AdminQueryMessage>().size(); }
};

TEST_F(PanesTest, ServerPaneShowsTheServerAndKeepsTypedText) {
    signOn(ada, "Ada", "op-secret-7");
    AdminServerInfo& served = server.admin().server;
    served.stats.server = "velmorind-with-a-very-long-unbroken-release-name-0.36.0-beta-build-forty-six";
    served.operators = {"an_operator_whose_name_goes_on_and_on_without_any_break_at_all_0123456789"};
    served.mediaApproval = true;
    served.mediaApprovalMode = "reported";
    served.mediaNewDays = 7;
    served.hostWelcome = "Hi {name}!";
    served.backups = std::vector<BackupStatus>{
        {.kind = "litestream", .lastSuccess = QDateTime::currentMSecsSinceEpoch() - 600'000},
        {.kind = "restic",
         .error = "s3: AccessDenied for bucket velmorin-backups-with-a-very-long-unbroken-name"}};
    AdminServerPane pane(ada.models(), std::nullopt);
    pane.resize(600, 1400);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.info().has_value(); }));
    settle();
    EXPECT_EQ(pane.editors(), (AdminServerRules::Editors{OutsideText::bytes(served.motd),
                                                         OutsideText::bytes(*served.rules), "Hi {name}!"}));
    EXPECT_NE(shownText(pane.findChild<QLabel*>("summary")).find("up 3 days"), std::string::npos);
    testing::saveScreenshots(pane, "admin-server-pane");

    // Typed and unsaved survives a refresh; an untouched editor follows the server.
    auto* motd = visibleChild<QPlainTextEdit>(pane, "motd");
    motd->setPlainText(QStringLiteral("Typed, not saved"));
    served.rules = "New rules";
    const std::size_t before = queries();
    pane.load();
    ASSERT_TRUE(
        testing::eventually([&] { return queries() == before + 1 && pane.editors().rules == "New rules"; }));
    settle();
    EXPECT_EQ(pane.editors().motd, "Typed, not saved");
    EXPECT_EQ(visibleChild<QPlainTextEdit>(pane, "motd")->toPlainText(), "Typed, not saved");

    // Save sends the text, the reload follows.
    visibleChild<QPushButton>(pane, "saveMotd")->click();
    ASSERT_TRUE(
        testing::eventually([&] { return served.motd == "Typed, not saved" && queries() == before + 2; }));
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "setMotd", .text = "Typed, not saved"}));

    // The approval picker asks for the password; cancelled, it sends nothing and shows the server's value.
    settle();
    auto* approval = visibleChild<QComboBox>(pane, "approval");
    approval->setCurrentIndex(approval->findData(QStringLiteral("off")));
    emit approval->activated(approval->findData(QStringLiteral("off")));
    auto* sheet = pane.findChild<AdminPasswordSheet*>("adminPasswordSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(approval->currentData().toString(), "reported");
    sheet->reject();
    EXPECT_EQ(pane.runner().pending(), std::nullopt);
    const std::size_t sent = actions().size();

    // The built-in rules empty the editor only once the server took them.
    server.admin().answerNext<client::AdminActionMessage>("setRules", server::Error{.message = "No."});
    settle();
    visibleChild<QPushButton>(pane, "builtInRules")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane.runner().error() == "No."; }));
    EXPECT_EQ(pane.editors().rules, "New rules");
    EXPECT_EQ(actions().size(), sent + 1);
    settle();
    visibleChild<QPushButton>(pane, "builtInRules")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane.editors().rules == "The built-in rules."; }));

    // The announcement: confirmed, sent, and emptied after the server took it; a refused one stays.
    settle();
    visibleChild<QPlainTextEdit>(pane, "announcement")
        ->setPlainText(QStringLiteral("Restarting at <b>9</b>"));
    server.admin().answerNext<client::AdminActionMessage>("announce", server::Error{.message = "Not now."});
    for (const bool accepted : {false, true}) {
        settle();
        visibleChild<QPushButton>(pane, "announce")->click();
        auto* confirmation = pane.findChild<QMessageBox*>("announceConfirmation");
        ASSERT_NE(confirmation, nullptr);
        // The operator's words are shown as typed, markup and all.
        EXPECT_EQ(confirmation->informativeText(), QStringLiteral("Restarting at <b>9</b>"));
        EXPECT_EQ(confirmation->findChild<QLabel*>("qt_msgbox_informativelabel")->textFormat(),
                  Qt::PlainText);
        confirmation->findChild<QPushButton*>("confirmAnnounce")->click();
        ASSERT_TRUE(testing::eventually(
            [&] { return !pane.runner().busy() && (pane.runner().error() || pane.runner().message()); }));
        ASSERT_TRUE(testing::eventually([&] { return pane.announcement().empty() == accepted; }));
        settle();
    }
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "announce", .text = "Restarting at <b>9</b>"}));
}

TEST_F(PanesTest, ServerPaneWithTheSampleServer) {
    signOn(ada, "Ada", "op-secret-7");
    AdminServerPane pane(ada.models(), std::nullopt);
    pane.resize(600, 1340);
    ASSERT_TRUE(testing::eventually([&] { return pane.info().has_value(); }));
    settle();
    // The server writes each operator's number into their display text: among the app's words it
    // stands quoted, as any outside text that reads like the app's own number does.
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("summary")),
              "velmorind 0.36.0 (46) \u00B7 up 3 days \u00B7 invite-only \u00B7 operators: \u201Csk8rgrrl "
              "(#10001)\u201D");
    // No picture approval offered, no welcome IM: neither section shows.
    EXPECT_EQ(pane.findChild<QComboBox*>("approval"), nullptr);
    EXPECT_EQ(pane.findChild<QWidget*>("welcomeIM"), nullptr);
    testing::saveScreenshots(pane, "admin-server-pane-sample");
    // The whole pane fits its 600 × 1340 picture, down to the announcement's button.
    auto* announce = pane.findChild<QPushButton*>("announce");
    ASSERT_NE(announce, nullptr);
    EXPECT_LE(announce->mapTo(&pane, QPoint(0, announce->height())).y(), pane.height());
}

TEST_F(PanesTest, ServerPaneFailureAndTimeOut) {
    signOn(ada, "Ada", "op-secret-7");
    server.admin().answerNext<client::AdminQueryMessage>("server", std::nullopt);
    AdminServerPane pane(ada.models(), std::nullopt);
    pane.resize(600, 400);
    ASSERT_TRUE(testing::eventually([&] { return queries() == 1; }));
    testing::saveScreenshots(pane, "admin-server-pane-loading");
    ada.timers.advance(AdminLoader::answerTime);
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), std::string(AdminLoader::noAnswer));
    EXPECT_TRUE(pane.findChild<QLabel*>("failure")->isVisibleTo(&pane));

    // The next success brings the pane back.
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.info().has_value(); }));

    server.admin().answerNext<client::AdminQueryMessage>(
        "server", server::Error{.message = "The operators' data is unavailable."});
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return !pane.info().has_value(); }));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "The operators' data is unavailable.");
    testing::saveScreenshots(pane, "admin-server-pane-error");

    // A preview fills the rules editor and leaves the welcome message empty; its load, refused while
    // signed off, shows why and keeps the editors.
    AdminServerInfo empty;
    empty.stats.server = "velmorind";
    empty.rules = "Be kind.";
    AdminServerPane preview(grace.models(), empty);
    EXPECT_EQ(preview.editors(), (AdminServerRules::Editors{"", "Be kind.", ""}));
    EXPECT_EQ(shownText(preview.findChild<QLabel*>("failure")), "Not connected.");

    // A server with nothing to report.
    server.admin().server = empty;
    AdminServerPane bare(ada.models(), std::nullopt);
    bare.resize(600, 900);
    ASSERT_TRUE(testing::eventually([&] { return bare.info().has_value(); }));
    settle();
    testing::saveScreenshots(bare, "admin-server-pane-empty");
}

TEST_F(PanesTest, InvitesBatchesLinksAndRevoking) {
    AdminInvite hostile{.code = "../../admin?take=all#now",
                        .createdAt = 1,
                        .maxUses = 1,
                        .note = "",
                        .status = "used",
                        .usedBy = {"someone_with_a_remarkably_long_unbroken_screen_name_indeed"},
                        .welcome = "Welcome, Fernhill Book Club!"};
    server.admin().invites = {hostile, AdminInvite{.code = "..",
                                                   .createdAt = 2,
                                                   .maxUses = 5,
                                                   .uses = 2,
                                                   .note = "for the book club",
                                                   .status = "available"}};
    signOn(ada, "Ada", "op-secret-7", "::1");
    AdminInvitesPane pane(ada.models());
    pane.resize(980, 520);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.invites().size() == 2; }));
    auto* table = pane.findChild<QTableWidget*>("invites");
    EXPECT_EQ(table->item(0, 3)->text(), "Never");
    EXPECT_EQ(table->item(1, 2)->text(), "2/5");
    // The hostile code is one escaped segment on the bracketed IPv6 host; ".." is copied bare.
    table->cellWidget(0, 7)->findChild<QPushButton*>("copyLink")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://[::1]/join/..%2F..%2Fadmin%3Ftake%3Dall%23now");
    EXPECT_EQ(table->cellWidget(0, 7)->findChild<QPushButton*>("revoke"), nullptr);
    table->cellWidget(1, 7)->findChild<QPushButton*>("copyLink")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "..");
    // The code's own text is selected and copied as it came, though the table chooses no rows.
    auto* codeLabel = qobject_cast<QLabel*>(table->cellWidget(0, 0));
    ASSERT_NE(codeLabel, nullptr);
    QTest::mouseClick(codeLabel, Qt::LeftButton);
    QTest::keyClick(codeLabel, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(codeLabel, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), hostile.code);
    EXPECT_TRUE(table->selectedItems().isEmpty());

    // A batch of two codes for five uses each, expiring: the codes come back as join links.
    pane.findChild<QSpinBox*>("count")->setValue(2);
    EXPECT_EQ(pane.findChild<QLabel*>("countLabel")->text(), "2 codes");
    pane.findChild<QSpinBox*>("uses")->setValue(5);
    pane.findChild<QSpinBox*>("days")->setValue(3);
    QTest::keyClicks(pane.findChild<QLineEdit*>("note"), "for the picnic ");
    QTest::keyClicks(pane.findChild<QLineEdit*>("welcome"), "Welcome, picnickers!");
    pane.findChild<QPushButton*>("create")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane.invites().size() == 4; }));
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "createInvites",
                                             .text = "for the picnic ",
                                             .count = 2,
                                             .uses = 5,
                                             .welcome = "Welcome, picnickers!"}));
    settle();
    ASSERT_EQ(pane.runner().codes().size(), 2U);
    const auto links = pane.findChildren<QLabel*>("link");
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(shownText(links[0]), "https://[::1]/join/" + pane.runner().codes()[0]);
    // Selected and copied, the link is the link, whatever its length.
    QTest::keyClick(links[0], Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(links[0], Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "https://[::1]/join/" + pane.runner().codes()[0]);

    pane.findChild<QCheckBox*>("expires")->setChecked(true);
    QTest::keyClick(pane.findChild<QLineEdit*>("note"), Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return pane.invites().size() == 6; }));
    EXPECT_EQ(actions().back().days, 3.0);
    settle();
    testing::saveScreenshots(pane, "admin-invites-pane");

    // Revoking the first available code.
    const std::string code = pane.invites()[1].code;
    table->cellWidget(1, 7)->findChild<QPushButton*>("revoke")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane.invites()[1].status == "revoked"; }));
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "revokeInvite", .text = code}));

    // A failed load shows why instead of an empty table.
    server.admin().answerNext<client::AdminQueryMessage>("invites", server::Error{.message = "Try later."});
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.invites().empty(); }));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "Try later.");
}

// Each row is as tall as its wrapped Note and welcome at the column's width, the second row as the
// first, and the heights follow the pane as it narrows and widens.
TEST_F(PanesTest, InvitesRowsAreAsTallAsTheirWrappedNoteAtEveryWidth) {
    std::string note;
    for (int word = 0; word < 24; ++word) {
        note += "picnic" + std::to_string(word) + " ";
    }
    server.admin().invites = {
        AdminInvite{.code = "first", .createdAt = 1, .maxUses = 1, .note = "short", .status = "available"},
        AdminInvite{.code = "second",
                    .createdAt = 2,
                    .maxUses = 5,
                    .note = note,
                    .status = "available",
                    .welcome = "Welcome, Fernhill Book Club!"},
    };
    signOn(ada, "Ada", "op-secret-7");
    AdminInvitesPane pane(ada.models());
    pane.resize(980, 520);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.invites().size() == 2; }));
    auto* table = pane.findChild<QTableWidget*>("invites");
    int earlier = 0;
    for (const int width : {980, 720, 1300}) {
        SCOPED_TRACE(width);
        pane.resize(width, 520);
        settle();
        for (int row = 0; row < table->rowCount(); ++row) {
            QWidget* cell = table->cellWidget(row, 4);
            EXPECT_GE(table->rowHeight(row), cell->heightForWidth(table->columnWidth(4))) << row;
        }
        // Narrower, the Note wraps into more lines; wider, into fewer.
        if (earlier != 0) {
            EXPECT_NE(table->rowHeight(1), earlier);
        }
        earlier = table->rowHeight(1);
    }
}

// Every column title shows whole in the table's face, the 15-point face of a skin too, in a pane of the
// width the window opens at; back in the look's own face the columns take their own widths again.
TEST_F(PanesTest, InvitesColumnsFitTheirTitlesInALargerFaceAndGoBackWithoutIt) {
    server.admin().invites = {
        AdminInvite{.code = "first", .createdAt = 1, .maxUses = 1, .note = "short", .status = "available"}};
    signOn(ada, "Ada", "op-secret-7");
    AdminInvitesPane pane(ada.models());
    pane.resize(760, 520);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.invites().size() == 1; }));
    auto* table = pane.findChild<QTableWidget*>("invites");
    QHeaderView* header = table->horizontalHeader();
    const int code = header->sectionSize(0);
    QFont large = pane.font();
    large.setPointSize(15);
    for (const QFont& face : {large, QFont()}) {
        pane.setFont(face);
        settle();
        for (int column = 0; column < header->count(); ++column) {
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << face.pointSize() << " pt: " << qPrintable(table->horizontalHeaderItem(column)->text());
        }
    }
    EXPECT_EQ(header->sectionSize(0), code);
}

TEST_F(PanesTest, APaneGoneBeforeItsAnswersHearsNothing) {
    signOn(ada, "Ada", "op-secret-7");
    server.admin().holding = true;
    auto invites = std::make_unique<AdminInvitesPane>(ada.models());
    auto pane = std::make_unique<AdminServerPane>(ada.models(), std::nullopt);
    invites->create();
    ASSERT_TRUE(testing::eventually([&] { return queries() == 2 && actions().size() == 1; }));
    invites.reset();
    pane.reset();
    server.releaseAdminAnswers();
    ada.timers.advance(AdminLoader::answerTime);
    QTest::qWait(100);
    // No reload followed the batch's answer.
    EXPECT_EQ(queries(), 2U);
}

} // namespace
} // namespace velmorin
