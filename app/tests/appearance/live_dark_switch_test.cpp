// Switching the running application between light and dark with windows open: every toolbar symbol,
// check box outline and secondary text reads on its background afterwards, and so do the reds, greens
// and oranges a member meets (a refused sign-on, an operator's refused action, status capsules), the
// sign-on form's links and a buddy's letter avatar, measured on the pixels the windows draw (a
// contrast ratio of at least 3:1), each time the appearance turns.
#include "app/admin/admin_runner.hpp"
#include "app/admin/gallery_pane.hpp"
#include "app/admin/pictures_pane.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/frame/window_registry.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QCheckBox>
#include <QDBusConnection>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <functional>
#include <map>

namespace velmorin {
namespace {

using testing::contrast;

// Counts each exact colour and returns the most frequent, taken as the ground that ink stands on:
// of 100 pixels with 70 white, 20 black and 10 greys from smoothing, white wins. An empty input
// gives an invalid QColor.
QColor mostCommon(const std::vector<QRgb>& pixels) {
    std::map<QRgb, int> counts;
    for (const QRgb pixel : pixels) {
        ++counts[pixel];
    }
    // The map is ordered by colour value and max_element keeps the first of equals, so a tie goes
    // to the lower value whatever the order of the pixels.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor(most->first);
}

// The best contrast a single pixel reaches. Smoothed edges blend ink with ground and read fainter,
// so the maximum stands for the ink itself.
double strongest(const std::vector<QRgb>& pixels, const QColor& background) {
    // The lowest ratio there is, that of a colour with itself: an empty area, or one filled with
    // the ground alone, stays at 1 and falls short of the limit of 3.
    double best = 1;
    for (const QRgb pixel : pixels) {
        best = std::max(best, contrast(QColor(pixel), background));
    }
    return best;
}

// What is measured: the ink inside `area` of a widget's own picture against the commonest colour of
// `around` (the area itself when none is given: a label's text against the label's ground).
struct Place {
    QString what;
    // Not owned. Null in the server fixture's places() when something wasn't found; its faint()
    // then reports `what` and skips measure(), which dereferences the pointer.
    const QWidget* widget;
    // In the coordinates of `widget`, which is the viewport for what a list or tree draws itself.
    QRect area;
    std::optional<QRect> around;
};

// The widget as it is drawn, on the window colour of its surroundings.
QImage pictureOf(const QWidget& widget) {
    QImage picture(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, and grab() can leave parts see-through: filled
    // first, those count as ground and not as stray colours.
    picture.fill(widget.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, const_cast<QWidget&>(widget).grab());
    return picture;
}

// Takes the pixels of `area` as ink and finds the ground's colour separately. A 16×16 check box
// indicator with `around` 3 pixels larger on each side gives 22×22 − 16×16 = 228 ground pixels, if
// nothing is clipped.
double measure(const Place& place) {
    const QImage picture = pictureOf(*place.widget);
    std::vector<QRgb> inside;
    std::vector<QRgb> ground;
    // Clipping keeps pixel() inside the picture. An area wholly outside it becomes empty, its
    // loops don't run, and the result is 1: a failure, not a false pass.
    const QRect area = place.area.intersected(picture.rect());
    const QRect around = place.around.value_or(area).intersected(picture.rect());
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QPoint point(x, y);
            // Only a separate `around` leaves out the ink's pixels. Without one the ground is the
            // commonest colour of the area itself, which holds while no ink colour covers more of
            // it than the ground does.
            if (place.around && area.contains(point)) {
                continue;
            }
            ground.push_back(picture.pixel(point));
        }
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            inside.push_back(picture.pixel(x, y));
        }
    }
    return strongest(inside, mostCommon(ground));
}

// The symbol's part of a tool button: above its title, or before it.
QRect symbolBand(const QToolButton& button) {
    const QSize icon = button.iconSize();
    switch (button.toolButtonStyle()) {
    case Qt::ToolButtonTextUnderIcon:
        // Two pixels to spare on each side of the centred icon: a button 60 wide with a 24×24 icon
        // gives x = (60 − 24) / 2 − 2 = 16, width 28 and height 29. Leaving the title out keeps
        // its ink from passing for the symbol's.
        return {(button.width() - icon.width()) / 2 - 2, 0, icon.width() + 4, icon.height() + 5};
    case Qt::ToolButtonTextBesideIcon:
        return {0, 0, icon.width() + 3, button.height()};
    default:
        // Other styles are read over the whole face, with the title if they draw one.
        return button.rect();
    }
}

// Visibility is asked relative to the scene, so a part counts if it would show whenever the scene
// does, even while the scene itself is hidden.
std::vector<Place> places(const QWidget& scene) {
    std::vector<Place> found;
    for (const QToolButton* button : scene.findChildren<QToolButton*>()) {
        const QWidget* bar = button->parentWidget();
        // RoomToolbar is matched by its meta-object name: if the class or its namespace is
        // renamed, its buttons drop out of the check without an error.
        if (button->isVisibleTo(&scene) && !button->icon().isNull() &&
            (qobject_cast<const QToolBar*>(bar) != nullptr || bar->inherits("velmorin::RoomToolbar") ||
             bar->objectName() == QStringLiteral("settingsPages"))) {
            found.push_back({"symbol of " + button->toolTip(), button, symbolBand(*button), std::nullopt});
        }
    }
    for (const QCheckBox* box : scene.findChildren<QCheckBox*>()) {
        // A control that can't be used may well be faint.
        if (!box->isVisibleTo(&scene) || !box->isEnabled()) {
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(box);
        // Where the indicator lies is the style's decision, so the style is asked, with an option
        // that carries the box's size, state and direction.
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // The outline only: the box's edge against what lies just outside it.
        found.push_back({"outline of " + box->text(), box, indicator, indicator.adjusted(-3, -3, 3, 3)});
    }
    // A blocked member's number, drawn in the secondary ink at the trailing end of the block list's row.
    for (const QListView* list : scene.findChildren<QListView*>(QStringLiteral("blockedList"))) {
        if (list->isVisibleTo(&scene) && list->model()->rowCount() > 0) {
            const QRect row = list->visualRect(list->model()->index(0, 0));
            // The number is the last word of the row's accessible text: section(' ', -1) turns
            // "Mallory 1003" into "1003".
            const QString number =
                list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().section(' ', -1);
            // Moves the left edge so that only the number's width and 12 pixels remain: in a row
            // 200 wide with a number 30 wide, the last 42 pixels, clear of the name.
            found.push_back(
                {"blocked number " + number, list->viewport(),
                 row.adjusted(row.width() - list->fontMetrics().horizontalAdvance(number) - 12, 0, 0, 0),
                 std::nullopt});
        }
    }
    return found;
}

// Keyed by scene id. Each entry is a label's object name or its whole text, and one that matches
// no shown label is reported by faint(), so a renamed label or a reworded sentence has to be
// changed here too.
const std::map<std::string, std::vector<QString>> namedTexts{
    {"10c-settings-chat-logs", {"logFolder", "This server doesn't keep history."}},
    {"9-reconnecting", {"reconnectTitle", "reconnectDetail"}},
    {"7-certificate-changed", {"Fingerprint (SHA-256)", "Previously trusted", "trustSymbol"}},
    {"24-admin-server", {"statusSymbol"}},
};

// Every shown label of that name or text.
std::vector<const QLabel*> namedLabels(const QWidget& scene, const QString& name) {
    std::vector<const QLabel*> found;
    for (const QLabel* label : scene.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&scene) && (label->objectName() == name || label->text() == name)) {
            found.push_back(label);
        }
    }
    return found;
}

// Opens the windows once and reads the same ones after each turn, so what is tested is how windows
// already built take on a new palette.
class LiveDarkSwitch : public ::testing::Test {
protected:
    void TearDown() override {
        // Windows go before the store they were dressed from. The palette belongs to the whole
        // application and would otherwise carry over into the next test of the process.
        scenes.windows.clear();
        store.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void open(const std::vector<std::string>& ids) {
        scenes.open(
            [&ids](const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
        for (const auto& [id, window] : scenes.windows) {
            // On the (off-screen) display, so that the pointer can come over its controls.
            window->hide();
            // Changed while the window is hidden, because the attribute matters as a window is
            // shown: the hide and show around it make it count.
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            window->move(0, 0);
            window->show();
        }
    }

    // Every place of every open window that reads at less than 3:1, in words.
    QStringList faint(const QString& appearance) {
        QStringList problems;
        for (const auto& [id, window] : scenes.windows) {
            // Carries out layout requests still pending, so that the rectangles taken next match
            // what is drawn. Every window opened here needs a layout of its own.
            window->layout()->activate();
            std::vector<Place> all = places(*window);
            if (const auto texts = namedTexts.find(id); texts != namedTexts.end()) {
                for (const QString& name : texts->second) {
                    const std::vector<const QLabel*> labels = namedLabels(*window, name);
                    if (labels.empty()) {
                        // Reported and not skipped: a label that was renamed would otherwise pass
                        // unread.
                        problems << QString::fromStdString(id) + ": no label " + name;
                    }
                    for (const QLabel* label : labels) {
                        all.push_back({name, label, label->contentsRect(), std::nullopt});
                    }
                }
            }
            // A button under the pointer draws a face of its own behind its symbol.
            if (auto* info = window->findChild<QToolButton*>(QStringLiteral("infoButton")); info != nullptr) {
                // All windows stand at 0,0, so one on top would get the pointer instead. The wait
                // after the move leaves time for the enter event and the hovered repaint.
                window->raise();
                QTest::mouseMove(info, info->rect().center());
                QTest::qWait(50);
                const Place hovered{"hovered (i)", info, symbolBand(*info), std::nullopt};
                // A pointer that never arrived would leave the plain button to be read, so a ratio
                // of 5 without underMouse() is still a problem.
                if (const double ratio = measure(hovered); !info->underMouse() || ratio < 3) {
                    problems << QStringLiteral("%1 %2: the hovered (i) reads at %3:1 (under the pointer: %4)")
                                    .arg(appearance, QString::fromStdString(id))
                                    .arg(ratio, 0, 'f', 2)
                                    .arg(info->underMouse());
                }
                // Off the button again, so that the readings below find it without its hover face.
                QTest::mouseMove(window.get(), QPoint(1, 1));
            }
            for (const Place& place : all) {
                const double ratio = measure(place);
                // The unrounded ratio decides: 2.996 is reported although the message prints it as
                // 3.00.
                if (ratio < 3) {
                    problems << QStringLiteral("%1 %2: %3 reads at %4:1")
                                    .arg(appearance, QString::fromStdString(id), place.what)
                                    .arg(ratio, 0, 'f', 2);
                }
            }
        }
        return problems;
    }

    // Declared before `store`, which is built on scenes.defaults: members are made in this order.
    testing::SceneWindows scenes;
    std::unique_ptr<AppearanceStore> store = std::make_unique<AppearanceStore>(*scenes.defaults);
};

TEST_F(LiveDarkSwitch, SymbolsOutlinesAndSecondaryTextsReadAfterEveryTurn) {
    // A connection under an unknown name is not connected, so the desktop the test runs on can't
    // answer through its portal and the store's choice decides alone.
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    // Comes before the first choice, so that the store's choices reach the application's palette
    // from the start.
    ASSERT_NE(AppearanceSync::start({"velmorin"}, *store, portal), nullptr);
    store->choose(AppearanceMode::light);
    open({"10-settings", "5-chat-room", "17-privacy", "10c-settings-chat-logs", "9-reconnecting",
          "7-certificate-changed", "10b-settings-sounds", "3-instant-message", "24-admin-server"});
    // One window for each of the nine ids: an id that matches no scene fails here and doesn't
    // silently shrink the check.
    ASSERT_EQ(scenes.windows.size(), 9U);
    QTest::qWait(200);
    // The streamed faint() is evaluated only on failure, so the message comes from a second
    // reading of the windows.
    EXPECT_TRUE(faint("light").isEmpty()) << faint("light").join('\n').toStdString();

    // Going back to light matters too: it shows up a colour that was taken from the dark palette
    // and kept.
    for (const auto& [mode, name] :
         {std::pair{AppearanceMode::dark, "dark"}, std::pair{AppearanceMode::light, "light again"}}) {
        store->choose(mode);
        // The windows hear of the application's palette as the event loop turns.
        QTest::qWait(200);
        const QStringList problems = faint(QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

// What a member meets on a real server: a sign-on refused for its password, an operator's action
// refused, the status capsules of uploads and shares, and a buddy whose avatar is a letter.
class LiveDarkSwitchOnServer : public testing::AdminTest {
protected:
    // windows_ owns both panes, so pictures_ and gallery_ point to nothing after the clear.
    void TearDown() override {
        windows_.clear();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // The first widget of that name that would show within `in`, or null. Several can share a name
    // with some of them hidden, and findChild() might return a hidden one.
    static const QWidget* shown(const QWidget& in, const QString& name) {
        for (const QWidget* widget : in.findChildren<QWidget*>(name)) {
            if (widget->isVisibleTo(&in)) {
                return widget;
            }
        }
        return nullptr;
    }

    // Every place, found afresh: a pane may have rebuilt its rows since the last turn.
    std::vector<Place> places() const {
        std::vector<Place> found;
        const auto add = [&found](const QString& what, const QWidget* widget) {
            if (widget == nullptr) {
                found.push_back({"no " + what, nullptr, {}, std::nullopt});
            } else {
                found.push_back({what, widget, widget->rect(), std::nullopt});
            }
        };
        add("refused sign-on", shown(*signOn_, "message"));
        add("unencrypted warning", shown(*signOn_, "unencryptedText"));
        add("unencrypted warning's symbol", shown(*signOn_, "unencryptedSymbol"));
        add("link to get a screen name", shown(*signOn_, "modeLink"));
        // The general names "text" and "symbol" are looked for only inside the shown "error" part.
        // Without that part, both are reported as missing.
        const QWidget* result = shown(*pictures_, "error");
        add("refused action", result != nullptr ? shown(*result, "text") : nullptr);
        add("refused action's symbol", result != nullptr ? shown(*result, "symbol") : nullptr);
        for (const QWidget* pane :
             {static_cast<const QWidget*>(pictures_), static_cast<const QWidget*>(gallery_)}) {
            // Every shown capsule is read. Unlike the parts above, having none is not reported.
            for (const QWidget* badge : pane->findChildren<QWidget*>("badge")) {
                if (badge->isVisibleTo(pane)) {
                    found.push_back(
                        {"capsule " + badge->accessibleName(), badge, badge->rect(), std::nullopt});
                }
            }
            // The selected row's texts, on the highlight.
            const auto* list = pane->findChild<QListWidget*>();
            // Only the pane's first list and its first selected item are read. With no list or no
            // selection the pane is reported and the loop goes on to the next.
            const QList<QListWidgetItem*> selected =
                list != nullptr ? list->selectedItems() : QList<QListWidgetItem*>();
            if (selected.isEmpty()) {
                found.push_back({"no selected row", nullptr, {}, std::nullopt});
                continue;
            }
            for (const QLabel* text : list->itemWidget(selected.front())->findChildren<QLabel*>()) {
                if (!text->text().isEmpty()) {
                    // Measured on the viewport, not the label: the highlight is drawn by the list
                    // beneath, and a picture of the label alone would lack it. mapTo() turns the
                    // label's corner into the viewport's coordinates.
                    found.push_back({"selected row's " + text->text(), list->viewport(),
                                     QRect(text->mapTo(list->viewport(), QPoint(0, 0)), text->size()),
                                     std::nullopt});
                }
            }
        }
        // The letter in its slot before the name, against the row.
        const QModelIndex row = tree_->model()
                                    ->match(tree_->model()->index(0, 0), Qt::DisplayRole, "Gus", 1,
                                            Qt::MatchRecursive | Qt::MatchExactly)
                                    .value(0);
        // If Gus isn't found, value(0) is an invalid index with an empty rectangle. The area below
        // then has no height, measures 1 and is reported.
        const QRect rect = tree_->visualRect(row);
        // The slot starts 24 pixels into the row and is 22 wide: in a row starting at x = 20 it
        // covers 44 to 65. These numbers must follow the row's drawing if the avatar moves.
        found.push_back({"letter avatar", tree_->viewport(),
                         QRect(rect.left() + 24, rect.top(), 22, rect.height()), std::nullopt});
        return found;
    }

    // Calls this class's places(), which hides the free function of the same name.
    QStringList faint(const QString& appearance) const {
        QStringList problems;
        for (const Place& place : places()) {
            if (place.widget == nullptr) {
                problems << appearance + ": " + place.what;
                continue;
            }
            if (const double ratio = measure(place); ratio < 3) {
                problems << QStringLiteral("%1: %2 reads at %3:1")
                                .arg(appearance, place.what)
                                .arg(ratio, 0, 'f', 2);
            }
        }
        return problems;
    }

    // Owns the two panes. signOn_ and tree_ instead lie in windows opened by registries local to
    // the test, so they are of use only while its body runs.
    std::vector<std::unique_ptr<QWidget>> windows_;
    QWidget* signOn_ = nullptr;
    AdminPicturesPane* pictures_ = nullptr;
    AdminGalleryPane* gallery_ = nullptr;
    QTreeView* tree_ = nullptr;
};

// Every state is reached in light, and then only the appearance changes: a fault that first shows
// after a turn points to a colour that wasn't renewed.
TEST_F(LiveDarkSwitchOnServer, RefusalsCapsulesAndLetterAvatarsReadAfterEveryTurn) {
    AppearanceStore store(*ada.defaults);
    PortalSettings portal(QDBusConnection(QStringLiteral("no bus at all")));
    ASSERT_NE(AppearanceSync::start({"velmorin"}, store, portal), nullptr);
    store.choose(AppearanceMode::light);

    // Grace's sign-on, refused for its password as she types it.
    testing::Signed refused;
    // Set before the window opens, so that only the password is left to type. Encryption is off
    // because places() also reads the warning about an unencrypted sign-on.
    refused.defaults->set("screenName", "Grace");
    refused.defaults->set("server", "127.0.0.1:" + std::to_string(server.port()));
    refused.defaults->set("encrypted", false);
    WindowRegistry refusedWindows(*refused.client, *refused.defaults);
    QWidget* main = refusedWindows.open("main");
    ASSERT_NE(main, nullptr);
    signOn_ = main->findChild<QWidget*>("signOnForm");
    ASSERT_NE(signOn_, nullptr);
    auto* password = signOn_->findChild<QLineEdit*>("password");
    QTest::keyClicks(password, "not-hopper");
    signOn_->findChild<QPushButton*>("submit")->click();
    // The refusal has to come back from the server, so it is waited for with the event loop
    // running.
    ASSERT_TRUE(testing::eventually([&] { return shown(*signOn_, "message") != nullptr; }));

    // Ada's buddy list, Gus in it with a letter for his avatar.
    signOn(ada, "Ada", "op-secret-7");
    server.send("Ada", server::BuddyGroups{.list = {{"Friends", {"Gus"}}}});
    server.send("Ada", server::Buddies{.list = {{.name = "Gus", .status = Status::online, .avatar = "G"}}});
    // Buddies are keyed in lower case: sent as "Gus", found as "gus".
    ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().buddies().contains("gus"); }));
    WindowRegistry adaWindows(*ada.client, *ada.defaults);
    QWidget* list = adaWindows.open("main");
    ASSERT_NE(list, nullptr);
    tree_ = list->findChild<QTreeView*>();
    ASSERT_NE(tree_, nullptr);
    // A row inside a collapsed group has no rectangle, so Gus's avatar could not be measured.
    tree_->expandAll();

    // The Pictures pane: a waiting and a turned-down upload, and a turn-down the server refuses.
    server.admin().content.media = {
        {.info = {.id = "p1", .kind = "prop", .width = 64, .height = 64, .bytes = 9'000, .status = "pending"},
         .owner = "Grace",
         .ownerNumber = 2,
         .uploadedAt = 1'700'000'000'000,
         .name = "Top Hat",
         .emoji = "\U0001F3A9"},
        {.info = {.id = "b1",
                  .kind = "backdrop",
                  .width = 640,
                  .height = 480,
                  .bytes = 90'000,
                  .status = "rejected"},
         .owner = "Grace",
         .ownerNumber = 2,
         .uploadedAt = 1'700'000'100'000},
    };
    // Made after the server's content is set, so that the pane can load both uploads.
    windows_.push_back(std::make_unique<AdminPicturesPane>(ada.models(), [](const std::string&) {}));
    // The cast holds only while back() is the pane just pushed; the gallery below relies on the
    // same.
    pictures_ = static_cast<AdminPicturesPane*>(windows_.back().get());
    pictures_->resize(900, 560);
    pictures_->show();
    ASSERT_TRUE(testing::eventually([&] { return pictures_->media().size() == 2; }));
    testing::settle();
    // Has to be in place before the click: the next rejection is answered with "Busy.", which
    // brings up the error part that places() reads.
    server.admin().answerNext<client::AdminActionMessage>("rejectMedia", server::Error{.message = "Busy."});
    // shown() hands out const widgets for reading, while click() needs a button it may change.
    const_cast<QPushButton*>(static_cast<const QPushButton*>(shown(*pictures_, "turnDown")))->click();
    // Waits for the runner as well as the error, so that the pane isn't measured in the middle of
    // the action.
    ASSERT_TRUE(testing::eventually(
        [&] { return shown(*pictures_, "error") != nullptr && !pictures_->runner().busy(); }));
    // The Gallery pane: a share waiting, one reported and one taken down.
    const auto share = [](std::string id, std::string status) {
        // One id fills three fields: "s1" becomes the share and the name, and "pkg.s1" the id.
        return GalleryItem{.share = id,
                           .kind = "skin",
                           .id = "pkg." + id,
                           .name = id,
                           .sharer = "Grace",
                           .bytes = 48'000,
                           .status = std::move(status)};
    };
    server.admin().content.gallery = {{.item = share("s1", "waiting"), .sharerNumber = 2},
                                      {.item = share("s2", "public"), .sharerNumber = 2, .openReports = 1},
                                      {.item = share("s3", "removed"), .sharerNumber = 2}};
    windows_.push_back(std::make_unique<AdminGalleryPane>(ada.models(), [](const std::string&) {}));
    gallery_ = static_cast<AdminGalleryPane*>(windows_.back().get());
    gallery_->resize(900, 560);
    gallery_->show();
    ASSERT_TRUE(testing::eventually([&] { return gallery_->shares().size() == 3; }));
    QTest::qWait(200);
    EXPECT_TRUE(faint("light").isEmpty()) << faint("light").join('\n').toStdString();

    for (const auto& [mode, name] :
         {std::pair{AppearanceMode::dark, "dark"}, std::pair{AppearanceMode::light, "light again"}}) {
        store.choose(mode);
        QTest::qWait(200);
        const QStringList problems = faint(QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        // Only the dark turn adds a suffix: "switched-letter-avatar-dark" and
        // "switched-letter-avatar" are separate files, the second showing the window after it has
        // been dark and come back.
        const QString appearance = mode == AppearanceMode::dark ? QStringLiteral("-dark") : QString();
        for (const auto& [widget, file] : {std::pair<QWidget*, const char*>{main, "switched-sign-on-refused"},
                                           {list, "switched-letter-avatar"},
                                           {pictures_, "switched-pictures-pane"},
                                           {gallery_, "switched-gallery-pane"}}) {
            // Reached even when the reading above failed, since EXPECT_TRUE doesn't end the test:
            // the pictures are there to look at.
            testing::saveScreenshots(*widget, file + appearance);
        }
    }
}

} // namespace
} // namespace velmorin
