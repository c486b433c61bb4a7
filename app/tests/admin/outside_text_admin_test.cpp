// The operators' panel signed on to the loopback server, every pane filled from the wire with what a
// hostile member or server could put in its fields — reports and their evidence, members, rooms,
// pictures, shares, invites, the server's figures, problems and the audit log: nothing on screen takes
// it for markup or a mnemonic, and each selectable label copies it back exactly.
#include "app/admin/admin_window.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/tests/outside_text_support.hpp"

#include <QLineEdit>

namespace velmorin {
namespace {

using testing::AdminTest;

const std::string hostileTexts[] = {
    "<h1 style=\"color:red\">Ada & Bo</h1><img src=x width=900><a href=\"https://evil.example\">Click "
    "here</a>",
    testing::longAddress(),
    testing::brokenText(),
};

class OutsideTextAdminTest : public AdminTest {
protected:
    // Every outside field the panes show holds the text.
    void fill(const std::string& text) {
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        const int64_t grace = server.account("Grace")->number;
        testing::LoopbackAdmin& admin = server.admin();
        admin.reports = {AdminReport{
            .id = 1,
            .reason = ReportReason::harassment,
            .note = text,
            .evidence = {{.from = text, .text = text, .at = now - 60'000}, {.from = text, .text = text}},
            .at = now - 3'600'000,
            .target = grace,
            .targetName = text,
            .reportedAs = text,
            .reporterName = text,
            .room = text,
            .open = true,
            .otherReports = 2}};
        admin.audit = {{.at = now, .actor = text, .action = text, .target = grace, .detail = text}};
        admin.invites = {{.code = "INV-1",
                          .createdAt = now,
                          .maxUses = 3,
                          .uses = 1,
                          .note = text,
                          .status = "available",
                          .usedBy = {text},
                          .createdBy = text,
                          .welcome = text}};
        admin.members[grace] = {.restrictionReason = text,
                                .formerNames = {{.name = text, .until = now}},
                                .invitedBy = text,
                                .invited = std::vector<std::string>{text},
                                .notices = {text}};
        admin.content.media = {{.info = {.id = "p1",
                                         .kind = "prop",
                                         .width = 128,
                                         .height = 128,
                                         .bytes = 18'000,
                                         .status = "pending"},
                                .owner = text,
                                .ownerNumber = grace,
                                .uploadedAt = now,
                                .rooms = {text},
                                .name = text,
                                .emoji = "\U0001F3A9"}};
        admin.content.appsWaiting = {
            {.app = "plonko", .name = text, .pictures = 2, .url = "https://social.example/review"}};
        admin.content.gallery = {{.item = {.share = "s1",
                                           .kind = "skin",
                                           .id = "pkg.s1",
                                           .name = text,
                                           .author = text,
                                           .sharer = text,
                                           .bytes = 48'000,
                                           .status = "waiting"},
                                  .sharerNumber = grace,
                                  .decidedBy = text}};
        admin.content.problems = {
            {.id = 1, .at = now, .kind = "signup", .member = text, .memberNumber = grace, .text = text}};
        AdminServerInfo& info = admin.server;
        info.motd = text;
        info.operators = {text};
        info.platforms = std::vector<PlatformCount>{{text, text, 3}};
        info.apps = std::vector<AdminAppLink>{{"plonko", text, text, true, now, true}};
        info.rules = text;
        testing::LoopbackServer::Room& room = server.addRoom("Den", "Games", text);
        room.info.owner = "Grace";
        room.info.ownerNumber = grace;
    }
};

TEST_F(OutsideTextAdminTest, EveryPaneShowsWhatTheServerSentAsItCame) {
    for (const std::string& text : hostileTexts) {
        SCOPED_TRACE(text);
        fill(text);
        signOn(ada, "Ada", "op-secret-7");
        AdminWindow window(ada.models());
        window.resize(980, 640);
        window.show();
        std::vector<std::string> faults;
        for (AdminPane pane : {AdminPane::reports, AdminPane::inbox, AdminPane::members, AdminPane::rooms,
                               AdminPane::media, AdminPane::gallery, AdminPane::invites, AdminPane::server,
                               AdminPane::problems, AdminPane::audit}) {
            window.select(pane);
            if (pane == AdminPane::members) {
                // The operator looks the member up.
                auto* search = window.findChild<QLineEdit*>("search");
                ASSERT_NE(search, nullptr);
                QTest::keyClicks(
                    search, QString::fromStdString("#" + std::to_string(server.account("Grace")->number)));
                QTest::keyClick(search, Qt::Key_Return);
            }
            QTest::qWait(300);
            testing::settle();
            if (pane != AdminPane::inbox) {
                EXPECT_TRUE(testing::onScreen(text.substr(0, 7)))
                    << "pane " << static_cast<int>(pane) << " shows what was sent";
            }
            std::vector<std::string> found = testing::faultsOnScreen();
            const std::vector<std::string> split = testing::splitSentences(text);
            found.insert(found.end(), split.begin(), split.end());
            const std::vector<std::string> cut = testing::cutItemsOnScreen(text);
            found.insert(found.end(), cut.begin(), cut.end());
            const std::vector<std::string> copied = testing::copiedAsShown(text);
            found.insert(found.end(), copied.begin(), copied.end());
            for (const std::string& fault : found) {
                faults.push_back(std::to_string(static_cast<int>(pane)) + ": " + fault);
            }
        }
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        ada->signOff();
        ASSERT_TRUE(testing::eventually([&] { return ada->state() != ChatClient::State::signedOn; }));
    }
}

} // namespace
} // namespace velmorin
