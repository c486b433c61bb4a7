// The buddy list, the IM window, the header strip and an open alert under a sample skin read from disk
// (pictures drawn by Qt, fonts from the system's font packages), drawn into screenshots/ at 1x and 2x, with
// the skin's own parts checked by their pixels: surfaces, status icons, the hovered row and its marker.
#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/window_dressing.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/sample_skin.hpp"
#include "app/tests/scene_test_support.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/session_messages.hpp"
#include "testing/server/loopback_server.hpp"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmorin {
namespace {

using testing::eventually;
using testing::sampleskin::buddyListFill;
using testing::sampleskin::onlineIcon;
using testing::sampleskin::selectionFill;
using testing::sampleskin::selectionShadowColour;
using testing::sampleskin::shadowColour;

// Pixels of a shadow colour (each channel full or none), or near it where it blends, inside an area.
int shadowPixels(const QImage& image, const QRect& area, const QColor& shadow = QColor(shadowColour)) {
    const auto near = [](int channel, int wanted) { return wanted > 127 ? channel > 150 : channel < 110; };
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += near(pixel.red(), shadow.red()) && near(pixel.green(), shadow.green()) &&
                             near(pixel.blue(), shadow.blue())
                         ? 1
                         : 0;
        }
    }
    return count;
}

// The sample skin, loaded and in use for as long as this lives; its face at another size when asked.
class SampleSkin {
public:
    // `uiSize` gives the skin's interface face another size than its own 12.
    explicit SampleSkin(std::optional<double> uiSize = std::nullopt) {
        SkinManifest manifest = testing::sampleskin::write(folder.path());
        if (uiSize) {
            manifest.fonts->ui->size = uiSize;
        }
        loaded = std::make_shared<LoadedSkin>(manifest, folder.path().toStdString());
        before = LookSource::shared().look();
        LookSource::shared().setLook(
            Look{.colorway = Colorway::velmorin(), .isDark = false, .skin = skinInUse(loaded)});
    }
    ~SampleSkin() { LookSource::shared().setLook(before); }

    QTemporaryDir folder;
    std::shared_ptr<LoadedSkin> loaded;
    Look before;
};

using testing::contrast;

QImage grab(QWidget& widget, int ratio = 1) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(SkinnedWindows, TextStylesFollowTheSkinsFontsAndNeverBold) {
    const QFont plainHeadline = TextStyles::font(TextRole::headline);
    EXPECT_TRUE(plainHeadline.bold());
    SampleSkin skin;
    const QFont body = TextStyles::font(TextRole::body);
    EXPECT_EQ(body.family(), QStringLiteral("DejaVu Sans"));
    // The ui font's size of 12 scales the body's 13 by 12/13.
    EXPECT_EQ(body.pixelSize(), 12);
    const QFont headline = TextStyles::font(TextRole::headline);
    EXPECT_EQ(headline.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(headline.bold());
    EXPECT_EQ(TextStyles::font(TextRole::caption2).pixelSize(), 9); // 10 × 12/13
    const QFont title = TextStyles::font(TextRole::stripTitle);
    EXPECT_EQ(title.family(), QStringLiteral("Latin Modern Roman"));
    EXPECT_EQ(title.pixelSize(), 15);
    EXPECT_FALSE(title.bold());
    // Monospaced text keeps its face under any skin.
    EXPECT_NE(TextStyles::font(TextRole::fingerprint).family(), QStringLiteral("DejaVu Sans"));
}

// A label given its role before it is put in its window takes what the role leaves open (here a style
// name) from the window's font, and still follows the look; one whose font is set by hand keeps it.
TEST(SkinnedWindows, AGivenFontFollowsTheLookWhateverItTakesFromItsWindow) {
    QWidget window;
    QFont named = window.font();
    named.setStyleName(QStringLiteral("Book"));
    auto* given = new QLabel(QStringLiteral("This server's certificate has changed"));
    TextStyles::give(*given, TextRole::headline);
    auto* byHand = new QLabel(QStringLiteral("Previously trusted"));
    TextStyles::give(*byHand, TextRole::caption);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(given);
    column->addWidget(byHand);
    window.setFont(named);
    QFont handSet = byHand->font();
    handSet.setPixelSize(21);
    byHand->setFont(handSet);
    SampleSkin skin;
    EXPECT_EQ(given->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(given->font().pixelSize(), TextStyles::font(TextRole::headline).pixelSize());
    EXPECT_EQ(byHand->font().pixelSize(), 21);
}

// An alert opened before a skin with a larger face takes the face and lays its words out again in it:
// a 10,000-character name wraps inside it with the app's words around it whole, and a name the
// desktop's face fits on one line beside the icon but the skin's face doesn't wraps as well. It is
// then the alert built in the skin, and back again the alert built without.
TEST(SkinnedWindows, AnOpenAlertTakesASkinsFaceAndLaysItsWordsOutAgainInIt) {
    WindowDressing::install();
    const auto alert = [](const QString& name) {
        auto box = std::make_unique<QMessageBox>();
        box->setIcon(QMessageBox::Warning);
        PlainText::setText(*box, Sentence::of("Couldn't reach %1 just now.", {name.toStdString()}));
        PlainText::setInformativeText(*box, QStringLiteral("Try again in a minute."));
        box->show();
        QCoreApplication::processEvents();
        return box;
    };
    // Its size, and whether its text wraps in a label of its own, inside it and whole.
    const auto laidOut = [](QMessageBox& box) {
        auto* wrapped = box.findChild<WrappingLabel*>(QStringLiteral("qt_msgbox_label_wrapping"));
        if (wrapped != nullptr) {
            EXPECT_EQ(wrapped->font(), box.font());
            EXPECT_TRUE(wrapped->text().startsWith(QStringLiteral("Couldn't reach ")) &&
                        wrapped->text().endsWith(QStringLiteral(" just now.")));
            EXPECT_TRUE(QRect(QPoint(), box.size()).contains(wrapped->geometry()))
                << wrapped->geometry().width() << " in " << box.width();
            EXPECT_GE(wrapped->height(), wrapped->heightForWidth(wrapped->width()));
        }
        return std::pair(box.size(), wrapped != nullptr);
    };
    const QFont desktop = TextStyles::font(TextRole::body);
    QFont larger;
    {
        SampleSkin skin(15);
        larger = TextStyles::font(TextRole::body);
    }
    // The alert wraps a name wider than half its usual width.
    const int half = std::min(QGuiApplication::primaryScreen()->availableGeometry().width() / 2, 500) / 2;
    QString between = QStringLiteral("m");
    while (QFontMetrics(larger).horizontalAdvance(between) <= half) {
        between += u'm';
    }
    ASSERT_LE(QFontMetrics(desktop).horizontalAdvance(between), half);
    for (const QString& name : {QString(10'000, QLatin1Char('w')), between}) {
        SCOPED_TRACE(name.size());
        const std::unique_ptr<QMessageBox> open = alert(name);
        const auto before = laidOut(*open);
        {
            SampleSkin skin(15);
            QCoreApplication::processEvents();
            EXPECT_EQ(open->font().family(), QStringLiteral("DejaVu Sans"));
            EXPECT_NE(open->font(), desktop);
            const auto switched = laidOut(*open);
            const std::unique_ptr<QMessageBox> built = alert(name);
            EXPECT_EQ(switched, laidOut(*built));
            EXPECT_TRUE(switched.second);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(open->font(), desktop);
        EXPECT_EQ(laidOut(*open), before);
    }
}

TEST(SkinnedWindows, HeaderStrip) {
    SampleSkin skin;
    HeaderStrip strip(QStringLiteral("Grace Hopper"), QStringLiteral("Online · typing…"));
    strip.resize(320, strip.sizeHint().height());
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    EXPECT_EQ(strip.findChild<QLabel*>("headerStripTitle")->font().family(),
              QStringLiteral("Latin Modern Roman"));
    for (const int ratio : {1, 2}) {
        const QImage image = grab(strip, ratio);
        const int middle = image.height() / 2;
        // The bevel's outer ring, then its inner ring, then the gradient from left to right.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 0), QColor(0xd8, 0x8a, 0xa5)) << ratio;
        EXPECT_EQ(image.pixelColor(image.width() / 2, ratio), QColor(0x3a, 0x0c, 0x1c)) << ratio;
        const QColor left = image.pixelColor(3 * ratio, middle);
        const QColor right = image.pixelColor(image.width() - 3 * ratio, middle);
        EXPECT_GT(left.red(), left.blue()) << ratio;
        EXPECT_GT(right.blue(), right.red()) << ratio;
    }
    testing::saveScreenshots(strip, QStringLiteral("skin-header-strip"));
}

class SkinnedBuddyListTest : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        server.addAccount("Ada", "lovelace");
        client = makeClient();
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        server.send("Ada", server::BuddyGroups{.list = {{"Friends", {"Ann", "Bo", "Cy"}}}});
        server.send("Ada",
                    server::Buddies{.list = {{.name = "Ann", .status = Status::online, .avatar = "🦊"},
                                             {.name = "Bo", .status = Status::offline, .avatar = "🐸"},
                                             {.name = "Cy", .status = Status::away, .awayMessage = "Lunch"},
                                             {.name = "Dee", .status = Status::idle, .avatar = "🤖"}}});
        ASSERT_TRUE(eventually([&] { return client->buddyList().buddies().size() == 4; }));
        client->apps().setApps(
            {{.id = "chess", .name = "Chess", .emoji = "♟️"}, {.id = "go", .name = "Go"}});
    }

    void TearDown() override { client.reset(); }

    testing::LoopbackServer server{testing::LoopbackServer::Options::withCapabilities({"groups", "icons"})};
    std::unique_ptr<ChatClient> client;
    Networks networks;
};

TEST_F(SkinnedBuddyListTest, BuddyList) {
    SampleSkin skin;
    WindowRegistry windows(*client, *defaults);
    auto* list = new BuddyListWindow(SessionModels::buddyListWindow(*client), networks, *defaults, windows);
    ColorwayFrame window(list);
    window.resize(300, 460);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTreeView& tree = list->tree();
    tree.expandAll();
    QTest::qWait(50);

    // Ann's row: its status icon is the skin's, and under the pointer it takes the selection surface.
    const QModelIndex friends = list->model().index(0, 0);
    ASSERT_TRUE(friends.isValid());
    const QModelIndex ann = list->model().index(0, 0, friends);
    ASSERT_EQ(ann.data().toString(), QStringLiteral("Ann"));
    const QRect row = tree.visualRect(ann);
    const QPoint onRow = tree.viewport()->mapTo(&window, row.center() + QPoint(60, 0));

    QImage plain = grab(window);
    // The row's content moves over by the marker's 20 points: the status icon follows it.
    const QPoint statusCentre =
        tree.viewport()->mapTo(&window, QPoint(row.left() + 20 + 12, row.center().y()));
    EXPECT_EQ(plain.pixelColor(statusCentre), onlineIcon);
    // The buddy list's text shadow falls under the names, on the list's surface; the selection's shadow
    // waits for the pointer.
    const QRect rowArea(tree.viewport()->mapTo(&window, row.topLeft()), row.size());
    EXPECT_GT(shadowPixels(plain, rowArea), 5);
    EXPECT_EQ(shadowPixels(plain, rowArea, QColor(selectionShadowColour)), 0);
    // The buddy list's own surface behind the rows.
    const QPoint empty =
        tree.viewport()->mapTo(&window, QPoint(tree.viewport()->width() / 2, tree.viewport()->height() - 20));
    EXPECT_EQ(plain.pixelColor(empty), buddyListFill);
    // The toolbar's ink is the window's.
    // The toolbar's controls take the window's ink, and its menu labels are drawn in it.
    const QColor windowInk(0x3a, 0x2c, 0x10);
    auto* rooms = list->findChild<QToolButton*>("rooms");
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->palette().color(QPalette::ButtonText), windowInk);
    auto* add = list->findChild<QToolButton*>("addBuddy");
    ASSERT_NE(add, nullptr);
    const QImage symbol = add->icon().pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            const QColor pixel = symbol.pixelColor(x, y);
            inked += pixel.alpha() == 255 && pixel.rgb() == windowInk.rgb() ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 4);

    QTest::mouseMove(tree.viewport(), row.center() + QPoint(60, 0));
    ASSERT_TRUE(eventually([&] { return grab(window).pixelColor(onRow) == selectionFill; }, 3000));
    // The marker stands 20 points left of the row, kept in sight at the list's edge.
    const QImage hovered = grab(window);
    const QPoint markerCentre = tree.viewport()->mapTo(&window, QPoint(row.left() + 8, row.center().y()));
    bool markerSeen = false;
    for (int dx = 0; dx < 4 && !markerSeen; ++dx) {
        markerSeen = hovered.pixelColor(markerCentre + QPoint(dx, 0)) == QColor(0xff, 0xc4, 0x00);
    }
    EXPECT_TRUE(markerSeen);
    // The marker stands before the content, never over the status icon.
    EXPECT_EQ(hovered.pixelColor(statusCentre), onlineIcon);
    // The selection's own text shadow falls under the hovered row's name and status.
    for (const int ratio : {1, 2}) {
        EXPECT_GT(shadowPixels(grab(window, ratio), QRect(rowArea.topLeft() * ratio, rowArea.size() * ratio),
                               QColor(selectionShadowColour)),
                  5 * ratio)
            << "at " << ratio << "x";
    }
    testing::saveScreenshots(window, QStringLiteral("skin-buddy-list"));
}

class SkinnedIMWindowTest : public testing::TwoMembersTest {};

// The format bar's buttons stand as tall as its pickers in the look worn when the window was made and
// in a 15-point skin put on after, so the bar keeps one middle line.
TEST_F(SkinnedIMWindowTest, TheFormatBarsButtonsStayAsTallAsItsPickersUnderALargerSkinFont) {
    ASSERT_TRUE(eventually([&] { return ada->buddyList().buddies().contains("grace"); }));
    WindowRegistry windows(*ada, *ada.defaults);
    QWidget* window = windows.open("im", "grace");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* field = window->findChild<ComposeField*>();
    ASSERT_NE(field, nullptr);
    auto* picker = field->findChild<QComboBox*>("fontPicker");
    ASSERT_NE(picker, nullptr);
    const auto buttonsMatch = [&](const char* look) {
        QTest::qWait(20);
        for (const char* name :
             {"boldButton", "strikeButton", "colorPicker", "clearButton", "highlightGroup"}) {
            auto* button = field->findChild<QWidget*>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->height(), picker->height()) << name << " in " << look;
        }
    };
    buttonsMatch("the look it was made in");
    const int plainHeight = picker->height();
    SampleSkin skin(15);
    ASSERT_TRUE(eventually([&] { return picker->height() > plainHeight; }))
        << "the 15-point face makes the pickers taller";
    buttonsMatch("the 15-point skin");
}

TEST_F(SkinnedIMWindowTest, IMWindow) {
    SampleSkin skin;
    ASSERT_TRUE(eventually([&] { return ada->buddyList().buddies().contains("grace"); }));
    WindowRegistry windows(*ada, *ada.defaults);
    QWidget* window = windows.open("im", "grace");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* im = window->findChild<IMWindow*>();
    ASSERT_NE(im, nullptr);
    // The skin's ink is the Send button's text, enabled or not; disabled, it is plainly fainter.
    auto* send = im->findChild<QPushButton*>("sendButton");
    ASSERT_NE(send, nullptr);
    const auto titleContrast = [&] {
        const QImage image = grab(*send);
        const QColor face = image.pixelColor(4, image.height() / 2);
        double best = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
                best = std::max(best, contrast(image.pixelColor(x, y), face));
            }
        }
        return best;
    };
    ASSERT_FALSE(send->isEnabled());
    const double disabled = titleContrast();
    im->compose().setDraft("it looks ", {});
    ASSERT_TRUE(eventually([&] { return send->isEnabled(); }));
    const double enabled = titleContrast();
    EXPECT_GT(enabled, disabled * 1.5) << "enabled " << enabled << ", disabled " << disabled;
    // Fainter, and still readable.
    EXPECT_GE(disabled, 3.0) << "disabled " << disabled;

    grace->sendIM("Ada", "hi! did you see the new skin? :-)", {});
    ASSERT_TRUE(eventually([&] { return im->log().model().rowCount() == 1; }));
    // The panel's text shadow falls under the log's lines.
    const QImage log = grab(im->log());
    EXPECT_GT(shadowPixels(log, log.rect()), 5);
    im->compose().setDraft("it looks *great*", {});
    EXPECT_EQ(im->palette().color(QPalette::ButtonText), QColor(0x3a, 0x2c, 0x10));
    EXPECT_EQ(im->compose().palette().color(QPalette::Highlight), QColor(0x3a, 0x2c, 0x10));
    QTest::qWait(100);
    testing::saveScreenshots(*window, QStringLiteral("skin-im-window"));
    window->close();
}

// A skin with a face larger than the look's, put on while the window is open: the format bar's
// letters take it and are measured again in it, and they wrap as one group, never a lone letter.
TEST_F(SkinnedIMWindowTest, TheFormatBarsLettersFollowALargeSkinsFaceAndStayTogether) {
    ASSERT_TRUE(eventually([&] { return ada->buddyList().buddies().contains("grace"); }));
    WindowRegistry windows(*ada, *ada.defaults);
    QWidget* window = windows.open("im", "grace");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SampleSkin skin(15);
    QCoreApplication::processEvents();
    window->layout()->activate();
    std::vector<QToolButton*> letters;
    for (const char* name : {"boldButton", "italicButton", "underlineButton", "strikeButton"}) {
        auto* button = window->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        letters.push_back(button);
    }
    for (QToolButton* button : letters) {
        EXPECT_EQ(QFontInfo(button->font()).pixelSize(), 15) << button->objectName().toStdString();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
            << button->objectName().toStdString();
        EXPECT_EQ(button->mapTo(window, QPoint(0, 0)).y(), letters.front()->mapTo(window, QPoint(0, 0)).y())
            << button->objectName().toStdString() << " is on a row of its own";
    }
    testing::saveScreenshots(*window, QStringLiteral("skin-im-window-large-face"));
    window->close();
}

} // namespace
} // namespace velmorin
