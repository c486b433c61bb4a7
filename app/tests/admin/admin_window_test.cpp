// The admin window on a real session: the operator gate as member and operator and across a lost
// connection, the sidebar, and the member jump.
#include "app/admin/admin_panes.hpp"
#include "app/admin/admin_server_pane.hpp"
#include "app/admin/admin_window.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/tests/shown_windows.hpp"
#include "app/widgets/colour/palette_rules.hpp"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace velmorin {
namespace {

using testing::AdminTest;
using testing::shownText;

std::string closedText(const AdminWindow& window) {
    return shownText(window.findChild<QLabel*>("closedText"));
}

// Opening the panel shows no window of its own but the panel: a pane's page made before its stack
// joined the pane once showed as a window for a moment.
TEST_F(AdminTest, OpeningThePanelShowsNoOtherWindow) {
    signOn(ada, "Ada", "op-secret-7");
    QStringList stray;
    testing::ShownWindows shown([&stray](QWidget& window) {
        if (qobject_cast<AdminWindow*>(&window) == nullptr) {
            stray << window.metaObject()->className() + QStringLiteral(" ") + window.objectName();
        }
    });
    AdminWindow window(ada.models());
    window.resize(980, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
}

// Each pane's symbol reads at 3:1 on its row, light and dark: the accent on the list's ground, and the
// selected pane's in the highlight's text colour on the highlight, never the accent on the accent.
TEST_F(AdminTest, TheSidebarsSymbolsReadOnTheirRowsSelectedOrNotLightAndDark) {
    signOn(ada, "Ada", "op-secret-7");
    AdminWindow window(ada.models());
    window.resize(980, 640);
    window.show();
    auto* sidebar = window.findChild<QListWidget*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true, false}) {
        QApplication::setPalette(AppearanceSync::palette(dark, light));
        // The Server pane, chosen as an operator chooses it.
        const QRect server = sidebar->visualItemRect(sidebar->item(1));
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, server.center());
        ASSERT_TRUE(testing::eventually([&] { return sidebar->currentRow() == 1; }));
        for (const int scale : {1, 2}) {
            const QImage picture = testing::drawn(*sidebar->viewport(), scale);
            for (int row = 0; row < sidebar->count(); ++row) {
                const QRect item = sidebar->visualItemRect(sidebar->item(row));
                const QRect symbol(item.topLeft() * scale,
                                   QSize(sidebar->iconSize().width() + 8, item.height()) * scale);
                const testing::Reading reading = testing::readBox(picture, symbol);
                EXPECT_GE(reading.ratio, 3.0)
                    << (dark ? "dark " : "light ") << scale << "× row " << row << ": "
                    << reading.ink.name().toStdString() << " on " << reading.ground.name().toStdString();
            }
        }
    }
    QApplication::setPalette(light);
}

// The Invites table never scrolls sideways at the window's size, in the face it opens in and in a
// larger one given after it was filled: every column, the actions' buttons whole, lies in its viewport.
TEST_F(AdminTest, TheInvitesTableFitsTheWindowWithItsButtonsWholeInEveryFace) {
    server.admin().invites = {
        AdminInvite{.code = "first-code",
                    .createdAt = 1,
                    .maxUses = 5,
                    .uses = 2,
                    .note = "For the spring meetup",
                    .status = "available",
                    .createdBy = "Ada"},
        AdminInvite{.code = "second", .createdAt = 2, .maxUses = 1, .uses = 1, .status = "used"}};
    signOn(ada, "Ada", "op-secret-7");
    AdminWindow window(ada.models());
    window.resize(980, 640);
    window.show();
    window.select(AdminPane::invites);
    auto* table = window.findChild<QTableWidget*>("invites");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return table->rowCount() == 2; }));
    QFont large = window.font();
    large.setPointSize(15);
    for (const QFont& face : {QFont(), large, QFont()}) {
        window.setFont(face);
        testing::settle();
        const QString in = QString::number(QFontInfo(table->font()).pointSize()) + QStringLiteral(" pt: ");
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0)
            << in.toStdString() << "the table scrolls sideways";
        for (const QPushButton* button : table->findChildren<QPushButton*>()) {
            const QRect shown(button->mapTo(table->viewport(), QPoint(0, 0)), button->size());
            EXPECT_GE(button->width(), button->sizeHint().width())
                << in.toStdString() << "cut: " << button->text().toStdString();
            EXPECT_TRUE(table->viewport()->rect().contains(shown))
                << in.toStdString() << "outside: " << button->text().toStdString();
        }
    }
}

TEST_F(AdminTest, GateFollowsTheSessionAndTheOperatorFlag) {
    AdminWindow signedOff(ada.models());
    EXPECT_EQ(signedOff.panel(), nullptr);
    EXPECT_EQ(closedText(signedOff), "Sign on as an operator to use the admin panel.");
    EXPECT_EQ(shownText(signedOff.findChild<QLabel*>("closedTitle")), "Operators Only");
    signedOff.resize(980, 640);
    testing::saveScreenshots(signedOff, "admin-closed-signed-off");

    signOn(grace, "Grace", "hopper");
    AdminWindow member(grace.models());
    EXPECT_EQ(member.panel(), nullptr);
    EXPECT_NE(closedText(member).find("<code>velmorind admin grant</code>"), std::string::npos);
    member.resize(980, 640);
    testing::saveScreenshots(member, "admin-closed-not-operator");

    signOn(ada, "Ada", "op-secret-7");
    ASSERT_TRUE(ada->operators().isOperator());
    AdminWindow window(ada.models());
    ASSERT_NE(window.panel(), nullptr);
    auto* sidebar = window.findChild<QListWidget*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    ASSERT_EQ(sidebar->count(), 10);
    EXPECT_EQ(sidebar->item(9)->text(), "Audit Log");
    EXPECT_EQ(sidebar->currentRow(), 0);

    window.select(AdminPane::server);
    auto* pane = qobject_cast<AdminServerPane*>(window.detail());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return pane->info().has_value(); }));
    window.resize(980, 640);
    window.show();
    testing::saveScreenshots(window, "admin-panel");
    // The Server pane's loads: the window signed off above follows the same session onto its Reports pane.
    const auto queries = [&] {
        const auto sent = server.receivedOf<client::AdminQueryMessage>();
        return static_cast<std::size_t>(std::count_if(
            sent.begin(), sent.end(), [](const auto& message) { return message.query.kind == "server"; }));
    };
    const std::size_t before = queries();

    // A lost connection closes the panel, pane and all; signed on again it comes back on the same pane,
    // which loads afresh.
    // Meanwhile the panel waits for the connection: an operator is not told the panel is for operators.
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return ada->state() == ChatClient::State::reconnecting; }));
    EXPECT_EQ(window.panel(), nullptr);
    EXPECT_EQ(shownText(window.findChild<QLabel*>("closedTitle")), "Reconnecting\u2026");
    EXPECT_EQ(closedText(window), "The admin panel comes back once you're signed on again.");
    EXPECT_EQ(window.findChild<QLabel*>("closedSymbol")->property(PaletteRules::symbolProperty),
              "arrow.triangle.2.circlepath");
    testing::saveScreenshots(window, "admin-closed-reconnecting");
    ASSERT_TRUE(testing::eventually([&] {
        ada.timers.advance(std::chrono::seconds(1));
        return ada->state() == ChatClient::State::signedOn;
    }));
    ASSERT_NE(window.panel(), nullptr);
    EXPECT_EQ(window.pane(), AdminPane::server);
    EXPECT_NE(qobject_cast<AdminServerPane*>(window.detail()), nullptr);
    EXPECT_TRUE(testing::eventually([&] { return queries() == before + 1; }));

    // A withdrawn operator flag closes it too.
    ada->operators().setIsOperator(false);
    EXPECT_EQ(window.panel(), nullptr);
    EXPECT_EQ(shownText(window.findChild<QLabel*>("closedTitle")), "Operators Only");
    EXPECT_NE(closedText(window).find("velmorind admin grant"), std::string::npos);
    EXPECT_EQ(window.findChild<QLabel*>("closedSymbol")->property(PaletteRules::symbolProperty),
              "lock.shield");
}

TEST_F(AdminTest, MemberJumpAndDeselection) {
    signOn(ada, "Ada", "op-secret-7");
    AdminWindow window(ada.models());
    EXPECT_EQ(window.pane(), AdminPane::reports);
    QWidget* reports = window.detail();
    ASSERT_NE(reports, nullptr);

    window.showMember("#1002");
    EXPECT_EQ(window.memberToShow(), "#1002");
    EXPECT_EQ(window.pane(), AdminPane::members);
    QPointer<QWidget> first = window.detail();
    EXPECT_NE(first.data(), reports);
    // Another member rebuilds the Members pane.
    window.showMember("Grace");
    QTest::qWait(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.memberToShow(), "Grace");

    // Deselected: nothing highlighted, the Reports pane shows; the member asked for stays.
    window.select(std::nullopt);
    EXPECT_EQ(window.pane(), std::nullopt);
    EXPECT_TRUE(window.findChild<QListWidget*>("sidebar")->selectedItems().isEmpty());
    EXPECT_NE(window.detail(), nullptr);
    window.select(AdminPane::members);
    EXPECT_EQ(window.memberToShow(), "Grace");
}

} // namespace
} // namespace velmorin
