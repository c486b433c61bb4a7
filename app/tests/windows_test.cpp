// The registry, the menus, the window reader and the main window's sheets, driven as a member would.
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/app_delegate.hpp"
#include "app/shell/app_menus.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/menu_lines.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/least_size_support.hpp"
#include "app/widgets/helpers/window_reader.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

// Drives the windows, menus and sheets through the calls and the key and mouse events the program
// itself receives, then checks what opened, closed or took the keys. The fixture wires a loop: a
// triggered menu action runs a command that calls the registry's open, and the registry gets its
// menu bars filled by the same menus. Tests of single widgets skip the fixture and build their
// widget on the stack. AppDelegate::showMain and ChatClient's quitting flag are static, so the
// code that touches them puts them back for the tests that follow.
class WindowsTest : public testing::SessionFixture {
protected:
    // The base set-up runs first because *defaults is used right after it. The registry can be
    // built before the menus: the two reach each other through lambdas that capture this and look
    // up the member only when called. setMenus therefore comes last, when menus is no longer null.
    void SetUp() override {
        SessionFixture::SetUp();
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        // Quit is replaced by a counter, so a test can trigger it repeatedly and go on running;
        // opening goes to the real registry.
        menus = std::make_unique<AppMenus>(
            SessionModels::appMenus(*client), *defaults,
            MenuCommands{
                .openWindow = [this](const std::string& id,
                                     const std::optional<std::string>& value) { windows->open(id, value); },
                .quit = [this] { ++quits; }});
        windows->setMenus([this](QMenuBar& bar) { menus->addTo(bar); });
    }
    // The menus and the registry go before the client they were built on. showMain is static, so a
    // callback left in it would outlive this test's registry and could be called by a later test.
    void TearDown() override {
        menus.reset();
        windows.reset();
        AppDelegate::showMain = nullptr;
    }

    // Opens the main window, or gets the one already open, and returns the MainWindow inside it,
    // not the outer window. Some callers want only the opening and drop the result.
    MainWindow* mainContent() {
        QWidget* window = windows->open("main");
        return window->findChild<MainWindow*>();
    }

    // Declared ahead of the registry and the menus, so it is destroyed after them even if TearDown
    // has not reset them.
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
    std::unique_ptr<AppMenus> menus;
    int quits = 0;
};

TEST_F(WindowsTest, GroupsOpenOneWindowPerValueAndSinglesOneInAll) {
    QWidget* im = windows->open("im", "ada");
    // A group window is identified by its kind and its value together: the same pair gives back
    // the same pointer, and another value gives another window.
    EXPECT_EQ(windows->open("im", "ada"), im);
    QWidget* other = windows->open("im", "bob");
    EXPECT_NE(other, im);
    // The conversation window names the buddy in its title.
    EXPECT_EQ(im->windowTitle(), "ada \u2014 Instant Message");
    QWidget* empty = windows->open("im");
    EXPECT_NE(empty, im) << "no value is a value of its own";
    EXPECT_EQ(windows->open("find")->windowTitle(), "Find People");
    // A single takes no notice of a value: opened with "ignored" or with nothing, it is the same
    // window.
    EXPECT_EQ(windows->open("chatlogs", "ignored"), windows->open("chatlogs"));
    // An unknown kind gives null, so callers that pass ids from elsewhere must check before using
    // the result.
    EXPECT_EQ(windows->open("nonsense"), nullptr);
    // A member's profile is one window whatever the case of the name it is opened by.
    QWidget* profile = windows->open("profile", "GRACE");
    EXPECT_EQ(windows->open("profile", "grace"), profile);
    EXPECT_EQ(windows->find("profile", "Grace"), profile);

    // After the close, the old pointer is not compared with the new one: a new window may be
    // allocated at the same address, so the test asks only that one exists and can be found.
    im->close();
    QWidget* again = windows->open("im", "ada");
    EXPECT_NE(again, nullptr);
    EXPECT_NE(windows->find("im", "ada"), nullptr);
}

TEST_F(WindowsTest, MainWindowOpensAtItsSizeAndCannotShrinkBelowItsContent) {
    auto* main = qobject_cast<QMainWindow*>(windows->open("main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "Velmorin");
    EXPECT_GE(main->width(), 280);
    EXPECT_GE(main->minimumSizeHint().width(), 240);
    EXPECT_GE(main->minimumSizeHint().height(), 420);
    main->close();
    // No events run between the close and this look-up, so the registry has to stop reporting a
    // window at once, not when a deferred deletion comes round.
    EXPECT_EQ(windows->find("main"), nullptr);
    // Ctrl+0 brings it back after it was closed.
    menus->action("showMain")->trigger();
    EXPECT_NE(windows->find("main"), nullptr);
}

// On a screen smaller than what a window's layout needs (800x500 at twice the size, as the small-screen
// run gives it), the window is held to the screen and its content scrolls, nothing in it crushed; a
// window that fits has no scroll area and opens at its own size.
TEST_F(WindowsTest, OnASmallScreenAWindowTooTallForItScrollsAndOneThatFitsIsLeftAlone) {
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    // A screen with 500 points of usable height runs the test; one with 600 skips it, since
    // nothing would need to scroll there.
    if (area.height() > 540) {
        GTEST_SKIP() << "the screen holds every window; run as app.smallScreen";
    }
    auto* find = qobject_cast<QMainWindow*>(windows->open("find"));
    ASSERT_NE(find, nullptr);
    testing::atLeastSize(*find);
    // Taken down to the least size the window allows, where the content overflows the most and
    // crushing would show.
    find->resize(find->minimumSizeHint());
    auto* scroller = find->findChild<QScrollArea*>("screenFitScroller");
    ASSERT_NE(scroller, nullptr);
    QWidget* content = scroller->widget();
    ASSERT_NE(content, nullptr);
    EXPECT_LE(find->minimumSizeHint().height(), area.height());
    EXPECT_LE(find->minimumSizeHint().width(), area.width());
    // Up and down only, and the whole content reachable at its least size.
    ASSERT_TRUE(eventually([&] { return scroller->verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);
    // What is visible plus what can be scrolled must add up to the content: a viewport 400 high
    // with a maximum of 150 reaches all of a content 550 high. A smaller sum would leave its foot
    // out of reach.
    EXPECT_EQ(content->height(), scroller->viewport()->height() + scroller->verticalScrollBar()->maximum());
    EXPECT_TRUE(testing::crushedOrCut(*content, *content).isEmpty())
        << testing::crushedOrCut(*content, *content).join('\n').toStdString();

    // A window it opens at more than the screen is held to it.
    auto* room = qobject_cast<QMainWindow*>(windows->open("room", "The Lobby"));
    ASSERT_NE(room, nullptr);
    EXPECT_LE(room->width(), area.width());
    EXPECT_LE(room->height(), area.height());

    auto* im = qobject_cast<QMainWindow*>(windows->open("im", "ada"));
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->findChild<QScrollArea*>("screenFitScroller"), nullptr);
    // The opening size is the kind's own, widened in each direction to the layout's least: a kind
    // of 300x200 with a hint of 320x180 opens at 320x200.
    EXPECT_EQ(im->size(), WindowKind::find("im")->size.expandedTo(im->minimumSizeHint()));
}

// Each menu is read as its title, a colon and its items joined by bars, with a separator written
// as a dash. Comparing whole lines catches a change of order or wording as well as a missing item.
TEST_F(WindowsTest, MenusReadAsFourLines) {
    auto* main = qobject_cast<QMainWindow*>(windows->open("main"));
    const std::vector<std::string> lines = MenuLines::of(*main->menuBar());
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "Velmorin: About Velmorin | \u2014 | Settings\u2026 | \u2014 | Quit Velmorin",
            "Edit: Undo | Redo | \u2014 | Cut | Copy | Paste | Select All",
            "Window: Velmorin | Close Window",
            "Help: House Rules | Privacy | Show the Tour Again | \u2014 | Export Diagnostic Log\u2026 | "
            "Read Chat Logs | Show Chat Logs in File Manager",
        }));
    EXPECT_EQ(menus->action("settings")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(menus->action("quit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(menus->action("closeWindow")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // Signed off with no credentials: the server's pages and the tour are unavailable.
    EXPECT_FALSE(menus->action("houseRules")->isEnabled());
    EXPECT_FALSE(menus->action("privacy")->isEnabled());
    EXPECT_FALSE(menus->action("showTour")->isEnabled());
    EXPECT_TRUE(menus->action("readChatLogs")->isEnabled());
    menus->action("quit")->trigger();
    EXPECT_EQ(quits, 1);
    menus->action("readChatLogs")->trigger();
    EXPECT_NE(windows->find("chatlogs"), nullptr);
    menus->action("settings")->trigger();
    const auto* pages = windows->find("settings")->findChild<QWidget*>("settingsPages");
    ASSERT_NE(pages, nullptr);
    // Counts the actions on the page bar, so adding or removing a settings page means changing
    // this number.
    EXPECT_EQ(pages->actions().size(), 7);
}

// A sheet is window-modal and blocks its window's menu bar: over any kind of window, with the keys in the
// sheet's field, Ctrl+Q still quits and Ctrl+0 still brings the buddy list.
TEST_F(WindowsTest, TheApplicationWideKeysAnswerFromASheetOverEveryKindOfWindow) {
    for (const WindowKind& kind : WindowKind::all()) {
        SCOPED_TRACE(kind.id);
        // A group kind is given a value to open with and a single is given none, so one loop
        // covers both shapes.
        QWidget* window = windows->open(kind.id, kind.shape == WindowKind::Shape::group ? std::optional("ada")
                                                                                        : std::nullopt);
        ASSERT_NE(window, nullptr);
        auto* sheet = new QDialog(window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        auto* field = new QLineEdit(sheet);
        sheet->show();
        sheet->activateWindow();
        // Keyboard focus exists only in the active window, so the field cannot be given the keys
        // until the sheet is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        field->setFocus();
        QTest::keyClicks(field, "Zed");
        // The count carries over from one kind to the next, so each round compares with its own
        // start: if three kinds have quit already, this one must go from 3 to 4.
        const int before = quits;
        // Through the window, as the platform delivers a key.
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quits, before + 1);
        // The shortcut must be taken before the field sees it, leaving the typed text as it was.
        EXPECT_EQ(field->text(), "Zed");
        sheet->close();
        window->close();
    }
    // The main window must be gone before Ctrl+0 is pressed, or finding it afterwards would prove
    // nothing.
    if (QWidget* main = windows->find("main")) {
        main->close();
    }
    // This sheet has no parent and is modal to the whole application, so the key has to work with
    // no window of the registry's behind it.
    auto* sheet = new QDialog;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::ApplicationModal);
    sheet->show();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QTest::keyClick(sheet->windowHandle(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_NE(windows->find("main"), nullptr);
    sheet->close();
}

TEST_F(WindowsTest, WindowCallbacksOpenTheirWindows) {
    mainContent();
    // The callbacks are set some time after the window opens, so the test waits for one to be
    // callable; calling an empty std::function would throw.
    ASSERT_TRUE(eventually([&] { return static_cast<bool>(client->openIMWindow()); }));
    // Names of people and rooms are found whatever their case: "AdA" is found as "ada". The group
    // chat below is looked up by its id exactly as given.
    client->openIMWindow()("AdA", WindowOpening::byMember);
    EXPECT_NE(windows->find("im", "ada"), nullptr);
    client->openRoomWindow()("The Lobby", WindowOpening::byMember);
    EXPECT_NE(windows->find("room", "the lobby"), nullptr);
    client->openGroupChatWindow()("GC-AbC", WindowOpening::byMember);
    EXPECT_NE(windows->find("groupchat", "GC-AbC"), nullptr);
    client->openNamedWindow()("directory", WindowOpening::byMember);
    EXPECT_NE(windows->find("directory"), nullptr);
    // The callback must still work once the main window is closed, so it cannot depend on that
    // window being alive.
    windows->find("main")->close();
    ASSERT_TRUE(AppDelegate::showMain);
    AppDelegate::showMain();
    EXPECT_NE(windows->find("main"), nullptr);
}

// The keys follow the settings page the member clicks, or the page the app shows: the ring is never
// left on the button of a page no longer shown.
TEST_F(WindowsTest, TheKeysFollowTheSettingsPageChosen) {
    QWidget* window = windows->open("settings");
    KeyboardFocus::activate(*window);
    ASSERT_TRUE(eventually([&] { return window->isActiveWindow(); }));
    // Finds a button by the object name of its default action. Tool buttons with no default
    // action, such as the one a tool bar adds for overflow, are passed over. ADD_FAILURE does not
    // end the test, so null is returned and the assertion below stops it.
    const auto pageButton = [&](const QString& title) {
        for (auto* button : window->findChildren<QToolButton*>()) {
            if (button->defaultAction() != nullptr && button->defaultAction()->objectName() == title) {
                return button;
            }
        }
        ADD_FAILURE() << "no page button " << title.toStdString();
        return static_cast<QToolButton*>(nullptr);
    };
    QToolButton* general = pageButton(QStringLiteral("General"));
    QToolButton* sounds = pageButton(QStringLiteral("Sounds"));
    QToolButton* accounts = pageButton(QStringLiteral("Accounts"));
    ASSERT_TRUE(general != nullptr && sounds != nullptr && accounts != nullptr);
    ASSERT_TRUE(eventually([&] { return general->hasFocus(); })) << "the window's first stop";
    QTest::mouseClick(sounds, Qt::LeftButton);
    EXPECT_TRUE(sounds->isChecked());
    EXPECT_TRUE(sounds->hasFocus());
    EXPECT_FALSE(general->hasFocus());
    // The page is changed here by the program and not by a click, and the focus has to move all
    // the same.
    window->findChild<SettingsWindow*>()->showPane(QStringLiteral("Accounts"));
    EXPECT_TRUE(accounts->hasFocus());
}

// Each page scrolls up and down at most: at the window's least size, reached from any page, every page is
// as wide as it needs, inside its scroll area, with nothing cut at its right edge. A page's scroll area
// took its own least width, a sliver, so the window came out 142 px wide with pages cut sideways.
TEST_F(WindowsTest, EverySettingsPageIsWholeAcrossAtTheWindowsLeastSize) {
    QWidget* window = windows->open("settings");
    for (const SettingsPane& pane : SettingsPane::all()) {
        QToolButton* button = nullptr;
        for (auto* candidate : window->findChildren<QToolButton*>()) {
            if (candidate->defaultAction() != nullptr &&
                candidate->defaultAction()->objectName() == pane.title) {
                button = candidate;
            }
        }
        ASSERT_NE(button, nullptr) << pane.title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Shrunk again after each page is chosen, because the least size is measured with that
        // page showing.
        testing::atLeastSize(*window);
        const auto* stack = window->findChild<QStackedWidget*>();
        const auto* area = qobject_cast<const QScrollArea*>(stack->currentWidget());
        ASSERT_NE(area, nullptr) << pane.title.toStdString();
        const QWidget* page = area->widget();
        const std::string shown = pane.title.toStdString() + " in " + std::to_string(window->width()) + "x" +
                                  std::to_string(window->height());
        // QWidgetItem gives the minimum a layout would honour, combining the widget's own minimum,
        // its size hint and its policy. The cast is there only because its constructor takes a
        // non-const widget.
        EXPECT_GE(page->width(), QWidgetItem(const_cast<QWidget*>(page)).minimumSize().width()) << shown;
        EXPECT_LE(page->width(), area->viewport()->width()) << shown << ": cut at its right edge";
        // Asked relative to the scroll area, so the answer does not depend on whether the windows
        // around it are showing.
        EXPECT_FALSE(area->horizontalScrollBar()->isVisibleTo(area)) << shown;
    }
}

// True comes back in two cases, before any main window has appeared and while one is showing.
// False comes back once it has been closed, when the delegate has opened it itself and nothing is
// left for the caller to do.
TEST_F(WindowsTest, ReopenRaisesTheMainWindowOnlyWhenItIsNotShowing) {
    AppDelegate delegate(*defaults);
    EXPECT_TRUE(delegate.shouldHandleReopen({})) << "before the main window ever appeared";
    QWidget* main = windows->open("main");
    EXPECT_TRUE(delegate.shouldHandleReopen(windows->windows()));
    main->close();
    EXPECT_FALSE(delegate.shouldHandleReopen(windows->windows()));
    EXPECT_NE(windows->find("main"), nullptr) << "the delegate opened it";
}

TEST_F(WindowsTest, QuittingKeepsOrForgetsTheOpenIMs) {
    // An unset choice counts as not keeping. Powering off wins over the choice: in the last case
    // the member chose not to keep windows, yet the list stays.
    const struct {
        std::optional<bool> keepWindows;
        bool poweringOff;
        bool kept;
    } cases[] = {
        {std::nullopt, false, false}, {false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        auto settings = UserDefaults::inMemory();
        settings->set("openIMs", std::map<std::string, std::vector<std::string>>{{"ada@host", {"bob"}}});
        if (c.keepWindows) {
            settings->set(AppDelegate::keepWindowsKey, *c.keepWindows);
        }
        AppDelegate delegate(*settings);
        if (c.poweringOff) {
            delegate.notePoweringOff();
        }
        delegate.willTerminate();
        EXPECT_TRUE(ChatClient::isQuitting);
        EXPECT_EQ(settings->contains("openIMs"), c.kept) << c.keepWindows.value_or(false) << c.poweringOff;
        // The flag is static: left on, it would make the next round's check pass by itself and
        // leave later tests with a client that believes it is quitting.
        ChatClient::setQuitting(false);
    }
}

TEST(WindowReader, WritesTheHostingWindowOnceAndFollowsItsMoves) {
    QWidget* held = nullptr;
    int writes = 0;
    WindowBinding binding{.get = [&] { return held; },
                          .set =
                              [&](QWidget* window) {
                                  held = window;
                                  ++writes;
                              }};
    QWidget first;
    QWidget second;
    auto* reader = new WindowReader(binding, &first);
    EXPECT_EQ(held, nullptr) << "never written while being placed";
    ASSERT_TRUE(eventually([&] { return held == &first; }));
    // Lets any further queued write land before the count is taken, so that the comparison after
    // update() measures only what update() caused.
    QTest::qWait(20);
    const int settled = writes;
    reader->update();
    QTest::qWait(20);
    EXPECT_EQ(writes, settled) << "the same window queues nothing";
    reader->setParent(&second);
    ASSERT_TRUE(eventually([&] { return held == &second; }));
    // Without a parent the reader has no hosting window, so null is written. It also stops being
    // owned by the second widget, which is why the test deletes it itself.
    reader->setParent(nullptr);
    ASSERT_TRUE(eventually([&] { return held == nullptr; }));
    delete reader;
}

// Builds a prompt for a first meeting, or for a changed certificate when a previous fingerprint is
// given. The answer is appended to the caller's vector by reference, so the vector must outlive
// the prompt and any sheet made from it.
TrustPrompt promptFor(std::vector<bool>& answers, std::optional<std::string> previous = std::nullopt) {
    return TrustPrompt(
        "chat.example:5190",
        "AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99",
        std::move(previous), [&answers](bool trusted) { answers.push_back(trusted); });
}

TEST(TrustSheetText, VariantsSayTheirOwnWords) {
    std::vector<bool> answers;
    const auto first = TrustSheetText::of(promptFor(answers));
    EXPECT_EQ(first.title, "Trust this server?");
    EXPECT_EQ(first.trustTitle, "Trust and Connect");
    EXPECT_EQ(first.symbol, "lock.shield");
    EXPECT_TRUE(first.explanation.sent().starts_with(
        "chat.example:5190 uses its own certificate, so this computer can't vouch"));
    // Said in words a member reads: the program's own name means nothing to most.
    EXPECT_NE(first.explanation.sent().find("matches the one the server's program printed when it started."),
              std::string::npos);
    EXPECT_EQ(first.explanation.sent().find("velmorind"), std::string::npos);
    const auto changed = TrustSheetText::of(promptFor(answers, "11:22"));
    EXPECT_EQ(changed.title, "This server's certificate has changed");
    EXPECT_EQ(changed.trustTitle, "Trust New Certificate");
    EXPECT_EQ(changed.symbol, "exclamationmark.octagon.fill");
    EXPECT_TRUE(changed.explanation.sent().starts_with("You've connected to chat.example:5190 before"));
}

TEST(TrustSheet, ReturnTrustsOnlyAtAFirstMeeting) {
    std::vector<bool> answers;
    TrustSheet first(promptFor(answers));
    first.show();
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_EQ(answers, std::vector<bool>{true});

    answers.clear();
    TrustSheet changed(promptFor(answers, "11:22"));
    changed.show();
    QTest::keyClick(&changed, Qt::Key_Return);
    // Sent to the fingerprint box as well, since a child that has the focus gets the key before
    // the sheet does. Neither route may record an answer, not even a refusal.
    QTest::keyClick(changed.findChild<QWidget*>("fingerprint"), Qt::Key_Return);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(changed.isVisible());
    EXPECT_NE(changed.findChild<QWidget*>("previousFingerprint"), nullptr);
}

// The member's fixed face is the desktop's: in any of them, at any size and at any scale (this runs at
// 2x too), a line ends after a pair's colon. Measured as '0' times a count and a pixel, a face whose
// letters lay out wider than that ran a pair across two lines.
TEST(TrustSheet, FingerprintLinesEndBetweenPairsInEveryFace) {
    std::vector<bool> answers;
    TrustSheet sheet(promptFor(answers));
    sheet.show();
    auto* view = child<QPlainTextEdit>(sheet, "fingerprint");
    const QString text = view->toPlainText();
    QStringList broken;
    for (const QFont& face : {TextStyles::monospaced(11), QFont(QStringLiteral("DejaVu Sans Mono")),
                              QFont(QStringLiteral("Nimbus Mono PS"))}) {
        // The step of 0.75 is exact in binary, so the sizes do not drift: 26 of them, from 7 to
        // 25.75.
        for (double size = 7; size <= 26; size += 0.75) {
            QFont font = face;
            font.setPointSizeF(size);
            view->setFont(font);
            sheet.adjustSize();
            // Delivers the pending layout requests now; otherwise the lines read below could still
            // be those of the previous size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QTextLayout* layout = view->document()->firstBlock().layout();
            // The last line is left out because the fingerprint ends with a pair and no colon. In
            // the others, a line starting at 0 with 48 characters holds 16 pairs, and the
            // character at 47 must be the colon.
            for (int index = 0; index + 1 < layout->lineCount(); ++index) {
                const QTextLine line = layout->lineAt(index);
                if (text.at(line.textStart() + line.textLength() - 1) != u':') {
                    broken << QStringLiteral("%1 %2 line %3: %4")
                                  .arg(font.family())
                                  .arg(size)
                                  .arg(index)
                                  .arg(text.mid(line.textStart(), line.textLength()));
                }
            }
            // The end of the last line must be the end of the text: one starting at 48 with 47
            // characters reaches 95, the whole fingerprint.
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            EXPECT_EQ(last.textStart() + last.textLength(), text.size()) << "all of it shown";
            EXPECT_LE(view->width(), 380) << "the sheet keeps its width";
        }
    }
    EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
}

TEST(TrustSheet, FingerprintWrapsOnlyBetweenPairsAndStaysWhole) {
    std::vector<bool> answers;
    TrustSheet sheet(promptFor(answers,
                               "10:20:28:26:48:DB:AE:DD:00:67:90:30:4D:FF:EB:E1:5A:FE:BF:C8:43:53:26:54:B7:"
                               "5D:FD:EE:DB:CC:CF:FA"));
    sheet.show();
    for (const char* name : {"fingerprint", "previousFingerprint"}) {
        auto* view = child<QPlainTextEdit>(sheet, name);
        const QString text = view->toPlainText();
        // 32 pairs make 64 digits, and the 31 colons between them bring it to 95: nothing is added
        // to the text to make it wrap.
        EXPECT_EQ(text.size(), 95) << "shown as the session gives it";
        const QTextLayout* layout = view->document()->firstBlock().layout();
        ASSERT_GE(layout->lineCount(), 2) << name << ": 95 characters do not fit 380 points";
        for (int index = 0; index + 1 < layout->lineCount(); ++index) {
            const QTextLine line = layout->lineAt(index);
            EXPECT_EQ(text.at(line.textStart() + line.textLength() - 1), u':') << name << " line " << index;
        }
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // The height must grow with the number of lines: two lines at a spacing of 15 need a box
        // at least 46 high.
        EXPECT_GE(view->height(), layout->lineCount() * QFontMetrics(view->font()).lineSpacing() + 16)
            << "every line inside the box";
        EXPECT_EQ(last.textStart() + last.textLength(), text.size());
    }
    auto* trust = child<QPushButton>(sheet, "trust");
    const QColor title = trust->palette().color(QPalette::ButtonText);
    const QColor face = trust->palette().color(QPalette::Button);
    // Lightness runs from 0 to 255, and the difference is taken without its sign, so a light title
    // on a dark button passes as well as the reverse: 200 against 130 is enough, 180 against 130
    // is not.
    EXPECT_GT(std::abs(title.lightness() - face.lightness()), 60) << "the red title reads on its button";
}

} // namespace
} // namespace velmorin
