// Where pop-ups go: the placing rule over a table of anchors and screens, and the app's panels and
// menus opened by a member's click on a window pushed against each edge of the offscreen screen, which
// must show whole on it and off the control they hang from (at 2× a screen is half as many points
// across: the same as a window nearer its edge here).
//
// The session fixture comes first: its header waits with its own `eventually`.
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>

namespace velmorin {
namespace {

using PopupPlacement::Across;

struct PlacementCase {
    const char* what;
    QSize size;
    QRect anchor;
    QRect room;
    Across across;
    QPoint expected;
};

TEST(PopupPlacement, HangsBelowItsAnchorTurnsWhereTheScreenEndsAndStaysOnIt) {
    const QRect screen(0, 0, 800, 600);
    const std::vector<PlacementCase> cases{
        {"room below and to the right", {200, 150}, {100, 100, 30, 20}, screen, Across::fromLeft, {100, 120}},
        {"centred with room", {200, 150}, {300, 100, 30, 20}, screen, Across::centred, {215, 120}},
        {"no room to the right: it ends at the anchor's end",
         {200, 150},
         {700, 100, 30, 20},
         screen,
         Across::fromLeft,
         {530, 120}},
        {"centred at the right edge: kept on the screen",
         {200, 150},
         {760, 100, 30, 20},
         screen,
         Across::centred,
         {600, 120}},
        {"centred at the left edge: kept on the screen",
         {200, 150},
         {5, 100, 30, 20},
         screen,
         Across::centred,
         {0, 120}},
        {"no room below: above the anchor",
         {200, 150},
         {100, 500, 30, 20},
         screen,
         Across::fromLeft,
         {100, 350}},
        {"no room either way: kept on the screen",
         {200, 200},
         {100, 140, 30, 20},
         {0, 0, 800, 300},
         Across::fromLeft,
         {100, 100}},
        {"larger than the screen: its top left on it",
         {900, 700},
         {100, 100, 30, 20},
         screen,
         Across::centred,
         {0, 0}},
        {"a point in the corner: left of it and above",
         {150, 100},
         {790, 590, 0, 0},
         screen,
         Across::fromLeft,
         {640, 490}},
        {"a second screen: its own edges",
         {200, 150},
         {1780, 50, 30, 20},
         {800, 0, 1024, 768},
         Across::fromLeft,
         {1610, 70}},
        {"a second screen's left edge is no edge of the first",
         {200, 150},
         {810, 50, 30, 20},
         {800, 0, 1024, 768},
         Across::centred,
         {800, 70}},
        {"a panel along the top: below the room's own top",
         {200, 150},
         {100, 0, 30, 20},
         {0, 30, 800, 570},
         Across::fromLeft,
         {100, 30}},
    };
    for (const PlacementCase& placement : cases) {
        EXPECT_EQ(PopupPlacement::placed(placement.size, placement.anchor, placement.room, placement.across),
                  placement.expected)
            << placement.what;
    }
}

enum class Edge { right, bottom, bottomRight };

// A control of a window that opens a pop-up, and the edge of the screen the window is pushed against.
struct AtTheEdge {
    const char* kind;
    std::optional<std::string> value;
    const char* control;
    Edge edge;
};

std::string describe(const AtTheEdge& at) {
    const char* edges[] = {"right", "bottom", "bottom right"};
    return std::string(at.kind) + " " + at.control + " at the " + edges[static_cast<int>(at.edge)] + " edge";
}

class PopupsOnScreen : public testing::ScriptedEncryptionTest {
protected:
    void SetUp() override {
        ScriptedEncryptionTest::SetUp();
        link().fetchedNumber = 7;
        link().statuses[7] = E2EStatus::encrypted;
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
    }
    void TearDown() override {
        windows.reset();
        ScriptedEncryptionTest::TearDown();
    }

    static QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static QRect onScreen(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

    // The window opened and moved, as a member drags it, until the control touches the screen's edge
    // (or lies a little above its bottom): the window may run past the screen, the control may not.
    QWidget* pushed(const AtTheEdge& at) {
        QWidget* window = windows->open(at.kind, at.value);
        if (window == nullptr) {
            ADD_FAILURE() << at.kind;
            return nullptr;
        }
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(at.control));
        if (control == nullptr || !testing::eventually([&] { return control->isVisible(); })) {
            ADD_FAILURE() << describe(at) << ": no such control shown";
            return nullptr;
        }
        const QRect place = onScreen(*control);
        QPoint by(0, room().top() + 40 - window->y());
        if (at.edge != Edge::bottom) {
            by.rx() = room().x() + room().width() - (place.x() + place.width());
        }
        if (at.edge != Edge::right) {
            by.ry() = room().y() + room().height() - 30 - (place.y() + place.height());
        }
        window->move(window->pos() + by);
        QCoreApplication::processEvents();
        return control;
    }

    // What a pop-up shows against the screen and the control it hangs from, in words; nothing when it
    // lies whole on the screen, off the control.
    static std::optional<std::string> misplaced(const QWidget& popup, const QWidget& control) {
        const QRect shown = popup.frameGeometry();
        const auto text = [](const QRect& rect) {
            return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
                   std::to_string(rect.width()) + "×" + std::to_string(rect.height());
        };
        if (!room().contains(shown)) {
            return "shown at " + text(shown) + ", past the screen's " + text(room());
        }
        if (shown.intersects(onScreen(control))) {
            return "shown at " + text(shown) + ", over its control at " + text(onScreen(control));
        }
        return std::nullopt;
    }

    std::unique_ptr<WindowRegistry> windows;
};

// The avatar picker, the status menu and the lock's details, clicked as a member clicks them.
TEST_F(PopupsOnScreen, EveryPanelAndMenuAButtonOpensShowsWholeOnTheScreen) {
    const std::vector<AtTheEdge> cases{
        {"main", std::nullopt, "avatarButton", Edge::right},
        {"main", std::nullopt, "avatarButton", Edge::bottom},
        {"main", std::nullopt, "statusMenu", Edge::bottomRight},
        {"im", "Grace", "lockButton", Edge::right},
        {"im", "Grace", "lockButton", Edge::bottomRight},
    };
    for (const AtTheEdge& at : cases) {
        QWidget* control = pushed(at);
        if (control == nullptr) {
            continue;
        }
        QTest::mouseClick(control, Qt::LeftButton);
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) {
            ADD_FAILURE() << describe(at) << ": nothing popped up";
            continue;
        }
        EXPECT_EQ(misplaced(*popup, *control), std::nullopt) << describe(at);
        popup->close();
        QCoreApplication::processEvents();
    }
}

// A safety number that comes while the lock's details are open makes them taller: above a lock near
// the screen's bottom they grow upwards, and stay clear of it.
TEST_F(PopupsOnScreen, TheLocksDetailsStayOnTheScreenAsTheSafetyNumberComes) {
    QWidget* lock = pushed({"im", "Grace", "lockButton", Edge::bottomRight});
    ASSERT_NE(lock, nullptr);
    QTest::mouseClick(lock, Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    const int before = popup->height();
    EXPECT_EQ(misplaced(*popup, *lock), std::nullopt);

    link().safetyNumbers[7] = "12345 67890 12345 67890 12345 67890 12345 67890 12345 67890 12345 67890";
    encryption().raiseGeneration();
    ASSERT_TRUE(testing::eventually([&] { return popup->height() > before + 40; })) << popup->height();
    EXPECT_EQ(misplaced(*popup, *lock), std::nullopt);
    popup->close();
}

// A context menu asked for at the buddy list's last row, with the list in the screen's corner: it
// opens up and to the left of the pointer, not past the screen.
TEST_F(PopupsOnScreen, AContextMenuInTheScreensCornerOpensTowardsItsMiddle) {
    server.send("Ada", server::BuddyGroups{.list = {{"Friends", {"Grace"}}}});
    server.send("Ada", server::Buddies{.list = {{.name = "Grace", .status = Status::online, .avatar = "G"}}});
    ASSERT_TRUE(testing::eventually([&] { return client->buddyList().buddies().size() == 1; }));
    QWidget* window = windows->open("main");
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* tree = window->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    QModelIndex row;
    ASSERT_TRUE(testing::eventually([&] {
        for (QModelIndex at = tree->model()->index(0, 0); at.isValid(); at = tree->indexBelow(at)) {
            if (at.data().toString().contains(QStringLiteral("Grace"))) {
                row = at;
            }
        }
        return row.isValid();
    }));
    const QPoint at = tree->visualRect(row).center();
    const QPoint global = tree->viewport()->mapToGlobal(at);
    window->move(window->pos() + QPoint(room().x() + room().width() - 2, room().y() + room().height() - 2) -
                 global);
    QCoreApplication::processEvents();

    QContextMenuEvent asked(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &asked);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(room().contains(menu->frameGeometry()));
    EXPECT_LE(menu->frameGeometry().bottom(), tree->viewport()->mapToGlobal(at).y());
    menu->close();
}

} // namespace
} // namespace velmorin
