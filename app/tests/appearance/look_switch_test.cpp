// Every kind of window in the table, in the states a member meets in it (a blocked buddy's banner, a
// group chat's members offline and invited, an invitation to another, an empty list, waiting for a room
// and a room entered with people in it, a send the server refused in an IM and a group chat, an outside
// buddy that is gone and one online with its IM and info, an outside account's block signed off,
// signing on, refused, without groups and with the network's problem line, the buddy list's refusal strip,
// new-device and live banners, each page of the settings window, a draft, an empty field's placeholder, the
// other member typing in an IM and a group chat, the header strips' buttons held down, the sign-on form of a
// session not signed on, a buddy list waiting to reconnect, its banner counting down on the session's own
// timers, which stand still here; and the texts that follow the clock, on the app's clock and the
// outside connections' held still: an idle buddy's row and IM, a challenge with time left, an outside
// account counting down to its retry, the operators' reports with their ages; the operators' Inbox with
// a member waiting and their Server pane, whose rows and scrolled column are measured in the look's face),
// built once in each look — light, dark, a colorway, a skin, a skin in dark — and
// switched live through every other look: after each switch every window reads as the same window
// built in that look does, pixel for pixel at 1× and 2×; the windows built in the look read at 4.5:1
// (3:1 for large text and symbols) and nothing in them is cut or runs past its window. In every list
// a row is chosen, and in each look, and after a switch into every built-in colorway on a light and a
// dark desktop, the chosen row fills at 3:1 against its list with its
// texts reading on it. The panels their controls pop up (the avatar picker, an encrypted IM's lock
// details) are opened by a click and read against the look of their window as well, after every switch.
//
// The scripted encryption comes first: its header waits with its own `eventually`.
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

#include "app/admin/admin_panes.hpp"
#include "app/admin/admin_window.hpp"
#include "app/appearance/appearance_settings_pane.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_frame.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/appearance/window_dressing.hpp"
#include "app/buddylist/avatar_picker.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/message_text_view.hpp"
#include "app/im/rich_field.hpp"
#include "app/outside/network_badge.hpp"
#include "app/shell/app_menus.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/shell/sign_on_form.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/tests/edges_and_focus.hpp"
#include "app/tests/grey_reasons.hpp"
#include "app/tests/sample_skin.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/sheets/package_panels.hpp"
#include "app/widgets/sizes/field_width.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/net/server_trust.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/session_messages.hpp"
#include "oscar/oscar.hpp"
#include "protocol/wire/capability.hpp"
#include "testing/aim/aim_frames.hpp"
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/aim/loopback_toc_server.hpp"
#include "testing/server/test_certificates.hpp"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>

namespace velmorin {
namespace {

// A look a member can be in: the palette's light or dark, a colorway, and a skin or none.
struct LookCase {
    const char* name;
    bool dark;
    Colorway colorway;
    bool skinned;
};

const std::vector<LookCase>& looks() {
    static const std::vector<LookCase> every{{"light", false, Colorway::velmorin(), false},
                                             {"dark", true, Colorway::velmorin(), false},
                                             {"bubblegum", false, Colorway::bubblegum(), false},
                                             {"skin", false, Colorway::velmorin(), true},
                                             {"skin-dark", true, Colorway::velmorin(), true}};
    // VELMORIN_LOOKS=light,skin checks only those looks, for a quicker look at one fault by hand.
    static const std::vector<LookCase> all = [] {
        const QStringList only = qEnvironmentVariable("VELMORIN_LOOKS").split(u',', Qt::SkipEmptyParts);
        std::vector<LookCase> chosen;
        for (const LookCase& look : every) {
            if (only.isEmpty() || only.contains(QString::fromLatin1(look.name))) {
                chosen.push_back(look);
            }
        }
        return chosen;
    }();
    return all;
}

// After each look's windows are built in it, back through the looks the other way: every set of
// windows is switched live into each other look, up and down the list.
std::vector<std::size_t> wayBack() {
    std::vector<std::size_t> order;
    for (std::size_t look = looks().size() - 1; look-- > 0;) {
        order.push_back(look);
    }
    return order;
}

// Every window kind of the table with the value that shows a state worth reading.
const std::map<std::string, std::optional<std::string>> shownValues{
    {"im", "Mallory"},     {"aim", "nowhere:gone"}, {"aiminfo", "nowhere:gone"}, {"groupchat", "crew"},
    {"room", "the lobby"}, {"profile", "grace"},    {"hostchat", "grace"}};

// The kinds drawn taller than they open, so that every state of their content is on show: the buddy
// list's last rows (an outside account's blocks, its problem line) would lie below the end of its list,
// and a settings page below its page buttons, which a large face wraps to a second row. A window drawn
// off the screen shows or hides a scroll bar only when it is shown again: tall enough, none needs one.
// The same height in every look, so a switched window measures as the one built in its look.
const std::map<std::string, int> shownHeights{{"main", 1150}, {"settings", 1000}};

// The operators' panes shown beside the one their window opens on: their rows and scrolled columns
// measured in the look's face, and in the Members and Rooms panes the first row chosen, as an operator
// clicks it (by the list's name), its texts on the highlight and its detail beside it.
const std::vector<std::pair<AdminPane, QString>> shownPanes{{AdminPane::inbox, {}},
                                                            {AdminPane::server, {}},
                                                            {AdminPane::invites, {}},
                                                            {AdminPane::members, QStringLiteral("members")},
                                                            {AdminPane::rooms, QStringLiteral("rooms")}};

// The panes drawn narrower than their window opens: the Invites' columns shared out below the width
// every one likes, where a column's least width is all it keeps.
const std::map<AdminPane, int> shownPaneWidths{{AdminPane::invites, 920}};

// What the states met on the servers are called by: the target of the outside buddy that is online.
struct Met {
    std::string outsideBuddy;
};

// The other windows of a kind, in other states, by the value they are opened with: an IM with lines,
// a send the server refused and a draft, a profile the server has none of, a search that finds
// nobody and one that finds an online and an offline member, a room entered with people in its scene, and an
// outside buddy online, its IM with lines and its info.
const std::vector<std::pair<std::string, std::function<std::string(const Met&)>>> moreStates{
    {"im", [](const Met&) { return "grace"; }},
    {"im", [](const Met&) { return "hedy"; }},
    {"profile", [](const Met&) { return "nobody-by-this-name"; }},
    {"find", [](const Met&) { return "nobody-by-this-name"; }},
    {"find", [](const Met&) { return "tea"; }},
    {"room", [](const Met&) { return "workshop"; }},
    {"aim", [](const Met& met) { return met.outsideBuddy; }},
    {"aiminfo", [](const Met& met) { return met.outsideBuddy; }}};

// The states in which a sheet opens: the session's, as the server's answers leave them, or a member's
// asking for it from the buddy list; and, for a sheet that comes straight back while its state lasts,
// the end of that state, so that the next one can be met.
struct SheetState {
    template <class Meet>
    SheetState(Meet meet, std::function<void(ChatClient&)> leave = {})
        : meet(std::move(meet)), leave(std::move(leave)) {}

    std::function<void(ChatClient&, BuddyListWindow&, Networks&)> meet;
    std::function<void(ChatClient&)> leave;
};
const std::map<std::string, SheetState>& sheetStates() {
    static const std::map<std::string, SheetState> states{
        {"warning",
         [](ChatClient& client, BuddyListWindow&, Networks&) {
             client.account().setWarningNotice("Warned by Grace: your warning level is now 10%.");
         }},
        // With time left on the app's clock, which stands still here.
        {"challenge",
         [](ChatClient& client, BuddyListWindow&, Networks&) {
             client.apps().setChallengeInvites(
                 {ChallengeInvite{.id = "blitz-1",
                                  .from = "Grace",
                                  .app = "chess",
                                  .game = "blitz",
                                  .gameName = "Blitz",
                                  .expiresAt = ScreenClock::now() + std::chrono::seconds(45)}});
         }},
        {"recoveryCode", [](ChatClient& client, BuddyListWindow&,
                            Networks&) { client.account().setRecoveryCodeToShow("RQ7M-2KX9-PL4D-8WNE"); }},
        {"interests", [](ChatClient& client, BuddyListWindow&,
                         Networks&) { client.account().setFirstSignOnInterests(Interests{}); }},
        // A link is taken by one buddy list: the earlier looks' lists on this session take theirs first,
        // one each, until this one has its own.
        {"gallery",
         [](ChatClient& client, BuddyListWindow& list, Networks&) {
             const auto galleryWanted = [&list] {
                 const auto& rows = list.sheets().rows();
                 const auto row = std::find_if(rows.begin(), rows.end(),
                                               [](const SheetRow& each) { return each.kind == "gallery"; });
                 return row != rows.end() && row->wanted().has_value();
             };
             for (int handed = 0; handed < 20 && !galleryWanted(); ++handed) {
                 client.offerPendingLink(PendingLink::galleryShare("share-1"));
                 QCoreApplication::processEvents();
             }
         }},
        {"rename", [](ChatClient&, BuddyListWindow& list,
                      Networks&) { list.perform(Command::RenameGroup{.group = "Friends"}); }},
        // With the lines of Grace's conversation as its evidence.
        {"report", [](ChatClient&, BuddyListWindow& list,
                      Networks&) { list.perform(Command::Report{.name = "Grace"}); }},
        {"buddyRequest",
         {[](ChatClient& client, BuddyListWindow&, Networks&) {
              client.buddyList().setBuddyRequests(
                  {BuddyRequest{.name = "Hedy", .number = 5, .avatar = "🙂"}});
          },
          [](ChatClient& client) { client.buddyList().setBuddyRequests({}); }}},
        {"notice",
         [](ChatClient& client, BuddyListWindow&, Networks&) {
             client.operators().setOperatorNotice("The server restarts at midnight.");
         }},
        // An outside account's connection, asked to add a buddy into one of the member's groups.
        {"addNetworkBuddy",
         [](ChatClient&, BuddyListWindow& list, Networks& networks) {
             NetworkConnection* connection = networks.connection(
                 QUuid::fromString(QString::fromStdString(networks.accounts().front().id)));
             ASSERT_NE(connection, nullptr);
             list.perform(Command::AddNetworkBuddy{.connection = connection, .group = "Friends"});
         }},
    };
    return states;
}

// The windows a member has typed into and not sent: a draft in their compose field.
const std::vector<std::string> withDraft{"im:grace", "groupchat"};

// The windows with a compose field, by kind and value, read at their smallest with drafts of one to six
// lines.
const std::vector<std::pair<std::string, std::string>> draftedWindows{
    {"im", "grace"}, {"groupchat", "crew"}, {"room", "workshop"}};

// A name as long as names come in the banners and headers read at their smallest.
const std::string longName = "Grace Brewster Murray Hopper of Arlington";

// The cases of the smallest-size reading that other work on the least sizes mends, each with the looks
// it fails in (none named: every look) and why, by words of the problem: a case named here may fail,
// and one that no longer fails in its looks says so, to be taken off the list.
struct ExpectedCase {
    QString start;
    std::vector<std::string> looks;
    const char* why;
};
const std::vector<ExpectedCase> expectedAtSmallest{};

// Whether a problem is of a case the list above expects, and which.
std::optional<QString> expectedCase(const QString& problem) {
    for (const ExpectedCase& expected : expectedAtSmallest) {
        if (problem.contains(expected.start)) {
            return expected.start;
        }
    }
    return std::nullopt;
}

// The header strips' buttons as a member holds one down or has its menu open: drawn on their own face.
const std::vector<std::pair<std::string, QString>> heldDown{{"im:grace", QStringLiteral("infoButton")},
                                                            {"groupchat", QStringLiteral("chatMenuButton")}};

// The panels a window's controls pop up, clicked as a member clicks them: the avatar picker's emoji
// grid and the lock's details (its crop face comes with a picture, below).
const std::vector<std::pair<std::string, QString>> poppedUp{{"main", QStringLiteral("avatarButton")},
                                                            {"im:encrypted", QStringLiteral("lockButton")}};

// The fixed colours drawn below the ratios on purpose, by object name or the start of their text.
const std::vector<QString> allowedBelow{"headerStripSubtitle", "symbol of Rainbow text"};

bool allowed(const testing::Measured& place) {
    return std::any_of(allowedBelow.begin(), allowedBelow.end(), [&](const QString& what) {
        return place.what.startsWith(what) || place.widget->objectName() == what;
    });
}

class LookSwitch : public testing::AdminTest {
protected:
    // A server with group chats: the buddy list shows their section, an invitation's row in it.
    LookSwitch() : AdminTest({std::string(Capability::groupChats)}) {}

    void TearDown() override {
        built_.clear();
        QApplication::setPalette(QApplication::style()->standardPalette());
        LookSource::shared().setLook(before_);
    }

    void wear(const LookCase& look) {
        // As the appearance follower does: the palette, then the look on top of it.
        AppearanceSync::wear(AppearanceSync::palette(look.dark, QApplication::style()->standardPalette()));
        LookSource::shared().setLook(Look{.colorway = look.colorway,
                                          .isDark = look.dark,
                                          .skin = look.skinned ? skinInUse(skin_) : nullptr});
        // Colours follow at once; only the layouts a new font asks for are posted.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
    }

    // Every kind of the table, and the further states, built now in the look worn now.
    void build(std::size_t look) {
        // The pointer far from every window: a control under it would be drawn hovered in this
        // look's windows alone.
        QCursor::setPos(QPoint(-10'000, -10'000));
        auto registry = std::make_unique<WindowRegistry>(*ada.client, *ada.defaults, outside_);
        // Each window with the application's menu bar over it, as the program gives every one.
        if (!menus_) {
            menus_ = std::make_unique<AppMenus>(
                SessionModels::appMenus(*ada.client), *ada.defaults,
                MenuCommands{.openWindow = [](const std::string&, const std::optional<std::string>&) {},
                             .quit = [] {}});
        }
        registry->setMenus([menus = menus_.get()](QMenuBar& bar) { menus->addTo(bar); });
        std::vector<std::pair<QString, QWidget*>> windows;
        for (const WindowKind& kind : WindowKind::all()) {
            const auto value = shownValues.contains(kind.id) ? shownValues.at(kind.id) : std::nullopt;
            QWidget* window = registry->open(kind.id, value);
            ASSERT_NE(window, nullptr) << kind.id;
            if (const auto taller = shownHeights.find(kind.id); taller != shownHeights.end()) {
                window->resize(window->width(), taller->second);
            }
            windows.emplace_back(QString::fromStdString(kind.id), window);
        }
        for (const auto& [kind, valueOf] : moreStates) {
            const std::string value = valueOf(met_);
            // Named by the kind and the state, not by an outside account's id, which is new each run.
            const std::string shown =
                kind + ":" + (value == met_.outsideBuddy ? std::string("online") : value);
            windows.emplace_back(QString::fromStdString(shown), registry->open(kind, value));
        }
        // The settings window's other pages, as a member clicks them, each in a settings window of its
        // own: a registry keeps one.
        std::vector<std::unique_ptr<WindowRegistry>> pages;
        // The buddy list of a session that lost its server, waiting to reconnect: its banner counts down
        // on the session's timers, which stand still here, and the list under it is faded.
        pages.push_back(std::make_unique<WindowRegistry>(*lost_.client, *lost_.defaults, outside_));
        if (QWidget* waiting = pages.back()->open("main"); waiting != nullptr) {
            waiting->resize(waiting->width(), shownHeights.at("main"));
            windows.emplace_back(QStringLiteral("main:reconnecting"), waiting);
        }
        // An IM encrypted end to end, its lock in the header, from a session whose server offers encryption.
        pages.push_back(std::make_unique<WindowRegistry>(*sealed_.client, *sealed_.defaults, outside_));
        windows.emplace_back(QStringLiteral("im:encrypted"), pages.back()->open("im", std::string("Grace")));
        // The sign-on form, in the main window of a session not signed on.
        pages.push_back(std::make_unique<WindowRegistry>(*signedOff_.client, *signedOff_.defaults, outside_));
        if (QWidget* form = pages.back()->open("main"); form != nullptr) {
            windows.emplace_back(QStringLiteral("main:signed off"), form);
        }
        for (std::size_t page = 1; page < SettingsPane::all().size(); ++page) {
            pages.push_back(std::make_unique<WindowRegistry>(*ada.client, *ada.defaults, outside_));
            QWidget* window = pages.back()->open("settings");
            if (window != nullptr) {
                window->resize(window->width(), shownHeights.at("settings"));
            }
            auto* settings = window != nullptr ? window->findChild<SettingsWindow*>() : nullptr;
            ASSERT_NE(settings, nullptr);
            settings->showPane(SettingsPane::all()[page].title);
            windows.emplace_back(QStringLiteral("settings:") + SettingsPane::all()[page].title, window);
            // The panel that says a skin was installed, over the Appearance page it was chosen on.
            if (SettingsPane::all()[page].title == QStringLiteral("Appearance")) {
                QMessageBox* installed =
                    PackagePanels::say(window, "skinInstalled",
                                       {.title = AppearancePane::installedTitle("Sample"),
                                        .text = Sentence::words(AppearancePane::installedText)});
                installed->setAttribute(Qt::WA_DeleteOnClose, false);
                windows.emplace_back(QStringLiteral("panel skin installed"), installed);
            }
        }
        // The operators' other panes, each chosen in an admin window of its own: a registry keeps one.
        for (const auto& [pane, chosenList] : shownPanes) {
            const AdminPaneRow& row = AdminPanes::row(pane);
            pages.push_back(std::make_unique<WindowRegistry>(*ada.client, *ada.defaults, outside_));
            QWidget* window = pages.back()->open("admin");
            auto* admin = window != nullptr ? window->findChild<AdminWindow*>() : nullptr;
            ASSERT_NE(admin, nullptr);
            admin->select(row.pane);
            if (const auto narrower = shownPaneWidths.find(pane); narrower != shownPaneWidths.end()) {
                window->resize(narrower->second, window->height());
            }
            if (!chosenList.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(chooseFirstRow(*window, chosenList));
            }
            windows.emplace_back(QStringLiteral("admin:") +
                                     QString::fromUtf8(row.title.data(), static_cast<int>(row.title.size())),
                                 window);
        }
        for (const auto& [kind, window] : windows) {
            if (kind == QStringLiteral("chatlogs")) {
                chooseFirstConversation(*window);
            }
            chooseInEveryList(*window);
            if (std::find(withDraft.begin(), withDraft.end(), kind.toStdString()) != withDraft.end()) {
                RichField* field = window->findChild<RichField*>();
                ASSERT_NE(field, nullptr) << kind.toStdString();
                QTest::keyClicks(field->view(), QStringLiteral("a draft, not sent"));
            }
            for (const auto& [held, button] : heldDown) {
                if (kind.toStdString() == held) {
                    auto* down = window->findChild<QToolButton*>(button);
                    ASSERT_NE(down, nullptr) << held;
                    down->setDown(true);
                }
            }
        }
        testing::settle();
        addSheets(*registry, windows);
        ASSERT_NO_FATAL_FAILURE(pressOpeningButtons(looks()[look].name));
        ASSERT_NO_FATAL_FAILURE(cropAPicture(*registry, windows));
        ASSERT_NO_FATAL_FAILURE(popUp(windows, looks()[look].name));
        // The server's answers (a profile, a search) come in before the windows are compared.
        QTest::qWait(500);
        // Drawn off the screen from here on: a shown window would repaint at every switch for nothing.
        // An alert stays up, as one a member has open while the look changes: it sizes itself to its
        // words only as it is shown or laid out again on screen, as it is in each new face.
        for (const auto& [kind, window] : windows) {
            if (qobject_cast<QMessageBox*>(window) == nullptr) {
                window->hide();
            }
        }
        // Up without the keys, each of them, so that an alert reads in the same state (inactive) as the
        // one built in its look, whichever was opened last.
        for (const auto& [kind, window] : windows) {
            if (qobject_cast<QMessageBox*>(window) != nullptr) {
                window->hide();
                window->setAttribute(Qt::WA_ShowWithoutActivating);
                window->show();
            }
        }
        built_.push_back({look, std::move(registry), std::move(pages), std::move(windows)});
    }

    // The chat-log browser with a conversation chosen, as a member clicks it: its latest day is chosen
    // with it, in the list's highlight.
    static void chooseFirstConversation(QWidget& window) {
        auto* conversations = window.findChild<QTreeWidget*>(QStringLiteral("conversations"));
        ASSERT_NE(conversations, nullptr);
        ASSERT_TRUE(testing::eventually([&] {
            return conversations->topLevelItemCount() > 0 && conversations->topLevelItem(0)->childCount() > 0;
        }));
        conversations->setCurrentItem(conversations->topLevelItem(0)->child(0));
        auto* days = window.findChild<QListView*>(QStringLiteral("days"));
        ASSERT_NE(days, nullptr);
        ASSERT_TRUE(testing::eventually([&] { return days->selectionModel()->hasSelection(); }));
    }

    // The first row of the list of this name clicked, once the server's answer has filled it.
    static void chooseFirstRow(QWidget& window, const QString& list) {
        auto* view = window.findChild<QAbstractItemView*>(list);
        ASSERT_NE(view, nullptr) << list.toStdString();
        ASSERT_TRUE(testing::eventually([&] { return view->model()->rowCount() > 0; })) << list.toStdString();
        layOut(window);
        const QRect first = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        ASSERT_TRUE(view->selectionModel()->isSelected(view->model()->index(0, 0))) << list.toStdString();
    }

    // Every sheet of the windows' sheet tables that the states met (or a member's asking) want, made as
    // its row makes it, over the window it hangs off.
    void addSheets(WindowRegistry& registry, std::vector<std::pair<QString, QWidget*>>& windows) {
        QWidget* main = registry.open("main");
        ASSERT_NE(main, nullptr);
        auto* buddyList = main->findChild<BuddyListWindow*>();
        ASSERT_NE(buddyList, nullptr);
        auto* mainWindow = main->findChild<MainWindow*>();
        ASSERT_NE(mainWindow, nullptr);
        for (SheetTable* table : {&mainWindow->sheets(), &buddyList->sheets()}) {
            for (const SheetRow& row : table->rows()) {
                // A sheet is met in the state that opens it.
                const auto met = sheetStates().find(row.kind);
                if (met != sheetStates().end() && !row.wanted()) {
                    met->second.meet(*ada.client, *buddyList, outside_);
                    QCoreApplication::processEvents();
                }
                std::optional<std::string> identity = row.wanted();
                if (!identity) {
                    // As a member asks for it; the table's own sheet is dismissed again.
                    table->ask(row.kind);
                    identity = row.wanted();
                }
                QDialog* sheet = nullptr;
                if (identity) {
                    sheet = row.make(main, *identity);
                } else if (row.kind == "trust" && changed_->trustPrompt()) {
                    // Asked of another session, as the row makes it from a session's question.
                    sheet = new TrustSheet(*changed_->trustPrompt(), main);
                } else {
                    unmetSheets_.insert(row.kind);
                    continue;
                }
                windows.emplace_back(QString::fromStdString("sheet " + row.kind), sheet);
                if (identity) {
                    // The same sheet inside a window's frame, as the pictures of the windows show it: it
                    // takes the frame's colours (a skin's surfaces) rather than the desktop's.
                    QDialog* placed = row.make(nullptr, *identity);
                    placed->setWindowFlags(Qt::Widget);
                    placed->setModal(false);
                    auto* frame = new ColorwayFrame(placed);
                    frame->setParent(main, Qt::Window);
                    // Sized to the sheet in each look, as a sheet is.
                    frame->layout()->setSizeConstraint(QLayout::SetFixedSize);
                    windows.emplace_back(QString::fromStdString("framed sheet " + row.kind), frame);
                }
                if (met != sheetStates().end() && met->second.leave) {
                    met->second.leave(*ada.client);
                }
                if (QDialog* asked = table->sheet()) {
                    asked->reject();
                }
                QCoreApplication::processEvents();
            }
        }
    }

    // The avatar picker as a member meets it after choosing a wide picture: its crop face, with the zoom
    // symbols and the preview's caption, on a panel that pops up over the buddy list.
    void cropAPicture(WindowRegistry& registry, std::vector<std::pair<QString, QWidget*>>& windows) {
        QWidget* main = registry.open("main");
        auto* avatar = main->findChild<QToolButton*>(QStringLiteral("avatarButton"));
        ASSERT_NE(avatar, nullptr);
        const QString wide = folder_.filePath(QStringLiteral("wide.png"));
        if (!QFileInfo::exists(wide)) {
            QImage picture(200, 100, QImage::Format_ARGB32);
            picture.fill(QColor(0x8b, 0x3a, 0x3a));
            ASSERT_TRUE(picture.save(wide));
        }
        AvatarPicker* picker = nullptr;
        QPushButton* use = nullptr;
        // A window activated late (an alert held up, the keys given back after the settings' buttons)
        // closes a popup as it would a member's: the member opens it again, and so does the check.
        for (int attempt = 0; attempt < 3 && (use == nullptr || !use->isVisible()); ++attempt) {
            avatar->click();
            picker = nullptr;
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<AvatarPicker*>(shown);
                    found != nullptr && found->isVisible()) {
                    picker = found;
                }
            }
            ASSERT_NE(picker, nullptr);
            // Kept once a window shown after it closes it, as a popup is, to be drawn and switched.
            picker->setAttribute(Qt::WA_DeleteOnClose, false);
            // As the open panel hands the file over.
            picker->pictureChosen(wide);
            use = picker->findChild<QPushButton*>(QStringLiteral("cropUse"));
            ASSERT_NE(use, nullptr);
            testing::eventually([&] { return use->isVisible() || !picker->isVisible(); });
        }
        ASSERT_TRUE(use->isVisible())
            << (picker->isVisible() ? "the picture's crop face never came"
                                    : "the picker was closed before its crop face came");
        windows.emplace_back(QStringLiteral("avatar picker cropping"), picker);
    }

    // Each panel of `poppedUp`, opened by a click on its control, kept to be drawn and switched with the
    // windows, and read against its window's look in each look it is switched to.
    void popUp(std::vector<std::pair<QString, QWidget*>>& windows, const char* look) {
        std::vector<std::pair<QString, QWidget*>> opened;
        for (const auto& [kind, window] : windows) {
            for (const auto& [host, control] : poppedUp) {
                if (kind.toStdString() != host) {
                    continue;
                }
                auto* button = window->findChild<QWidget*>(control);
                ASSERT_NE(button, nullptr) << host << " " << control.toStdString();
                ASSERT_TRUE(testing::eventually([&] { return button->isVisible(); }))
                    << host << " " << control.toStdString();
                QTest::mouseClick(button, Qt::LeftButton);
                QWidget* popup = QApplication::activePopupWidget();
                ASSERT_NE(popup, nullptr) << host << " " << control.toStdString();
                // Kept once a window shown after it closes it, as a popup is.
                popup->setAttribute(Qt::WA_DeleteOnClose, false);
                opened.emplace_back(kind + QStringLiteral(" ") + control + QStringLiteral(" pop-up"), popup);
            }
        }
        for (const auto& [what, popup] : opened) {
            popups_.emplace_back(what + QStringLiteral(", opened ") + look, popup);
        }
        windows.insert(windows.end(), opened.begin(), opened.end());
        checkPopups(QString::fromLatin1(look));
    }

    // Every pop-up opened so far wears its window's look, the one worn now, whatever the rule for
    // dressing says of it.
    void checkPopups(const QString& worn) {
        for (const auto& [what, popup] : popups_) {
            if (!WindowDressing::wearsTheLook(*popup)) {
                dressProblems_ << what + QStringLiteral(": a pop-up that wears no look");
            }
            dressProblems_ << wornApart(what + QStringLiteral(", in ") + worn, *popup);
        }
    }

    // What a window opened over a registered one wears, against what that window's frame wears: the
    // colours of text, ground, fields, buttons, links and choices, and the face. In words where they part.
    static QStringList wornApart(const QString& what, QWidget& opened) {
        opened.ensurePolished();
        QWidget* host = opened.parentWidget() != nullptr ? opened.parentWidget()->window() : nullptr;
        auto* main = qobject_cast<QMainWindow*>(host);
        auto* frame = main != nullptr ? qobject_cast<ColorwayFrame*>(main->centralWidget()) : nullptr;
        if (frame == nullptr) {
            return {};
        }
        QStringList found;
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Window, QPalette::Text, QPalette::Base, QPalette::Button,
              QPalette::ButtonText, QPalette::Link, QPalette::Highlight}) {
            const QColor own = opened.palette().color(role);
            const QColor framed = frame->palette().color(role);
            if (own != framed) {
                found << what + QStringLiteral(": its %1 is %2 where its window's frame has %3")
                                    .arg(role)
                                    .arg(own.name(QColor::HexArgb), framed.name(QColor::HexArgb));
            }
        }
        if (opened.font() != frame->font()) {
            found << what + QStringLiteral(": its face is %1 where its window's frame has %2")
                                .arg(opened.font().toString(), frame->font().toString());
        }
        return found;
    }

    // Every window that is not a registered one (a sheet, an alert, a panel) wears its window's look;
    // and every top-level window there is wears one, dressed or framed: none keeps the desktop's.
    void checkDressed(const QString& look) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            const bool ours = type == Qt::Window || WindowDressing::dressable(*window);
            if (!ours) {
                continue;
            }
            window->ensurePolished();
            const QString what = testing::describe(window) + QStringLiteral(", opened ") + look;
            if (!WindowDressing::wearsTheLook(*window)) {
                dressProblems_ << what + QStringLiteral(": a window of its own that wears no look");
            }
            if (WindowDressing::dressable(*window)) {
                dressProblems_ << wornApart(what, *window);
            }
        }
    }

    // Every button of the settings pages (the table's pages) that opens something, its words ending in
    // "…", pressed as a member presses it, in a settings window of its own that goes again: what opens
    // wears the look of the window it came from, and is closed again. The windows compared are left as
    // they were, the keys where they were.
    void pressOpeningButtons(const char* look) {
        QWidget* active = QApplication::activeWindow();
        for (const SettingsPane& pane : SettingsPane::all()) {
            WindowRegistry registry(*ada.client, *ada.defaults, outside_);
            QWidget* window = registry.open("settings");
            auto* settings = window != nullptr ? window->findChild<SettingsWindow*>() : nullptr;
            ASSERT_NE(settings, nullptr);
            settings->showPane(pane.title);
            const QString kind = QStringLiteral("settings:") + pane.title;
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (!button->text().endsWith(u'\u2026') || !button->isEnabled() ||
                    !button->isVisibleTo(window)) {
                    continue;
                }
                const QWidgetList before = QApplication::topLevelWidgets();
                button->click();
                QCoreApplication::processEvents();
                for (QWidget* opened : QApplication::topLevelWidgets()) {
                    if (before.contains(opened) || !opened->isVisible()) {
                        continue;
                    }
                    const QString what = kind + QStringLiteral(": ") + button->text() +
                                         QStringLiteral(" opens ") + testing::describe(opened) +
                                         QStringLiteral(", ") + look;
                    if (!WindowDressing::wearsTheLook(*opened)) {
                        dressProblems_ << what + QStringLiteral(": wears no look");
                    }
                    dressProblems_ << wornApart(what, *opened);
                    dressProblems_ << unreadable(what, *opened);
                    if (qEnvironmentVariableIsSet("VELMORIN_LOOK_SWITCH_PICTURES")) {
                        save(*opened, kind + "-" + QString(button->text()).remove(u'\u2026') + "-" + look);
                    }
                    opened->close();
                }
                QCoreApplication::processEvents();
            }
            window->close();
            QCoreApplication::processEvents();
        }
        if (active != nullptr) {
            KeyboardFocus::activate(*active);
            QCoreApplication::processEvents();
        }
    }

    // Every kind of the table and its further states, and the states a window's least size must follow
    // (its pages, its banners, a draft's lines, a badge's digits, a long name, an operators' pane with
    // its detail), opened in the look worn now and brought to the smallest size its window allows, as a
    // member drags its corner in, and one step above it: what it shows there, by `crowded`.
    QStringList atSmallestSizes(const char* look) {
        QStringList found;
        std::vector<std::unique_ptr<WindowRegistry>> registries;
        // A registry keeps one window a kind and value: a state that needs another window of the same
        // takes a registry of its own.
        const auto windowsOf = [&](testing::Signed& who) -> WindowRegistry& {
            registries.push_back(std::make_unique<WindowRegistry>(*who.client, *who.defaults, outside_));
            return *registries.back();
        };
        // `read`: a state only met here (a badge's digits, a long name in a banner, a pane's detail)
        // has its texts read for contrast as well, at its smallest and one step above it.
        const auto measure = [&](const QString& state, QWidget& window, bool read = false) {
            toSmallest(window);
            if (qEnvironmentVariableIsSet("VELMORIN_LOOK_SWITCH_PICTURES")) {
                save(window, state + "-smallest-" + look);
            }
            const QString smallest = state + QStringLiteral(" at its smallest, ") + look;
            found << crowded(smallest, window) << cut(smallest, window);
            if (read) {
                found << faint(smallest, window);
            }
            window.resize(window.size() + QSize(1, 1));
            holdStill(window);
            const QString above = state + QStringLiteral(" one step above its smallest, ") + look;
            found << crowded(above, window) << cut(above, window);
            if (read) {
                found << faint(above, window);
            }
        };
        WindowRegistry& registry = windowsOf(ada);
        std::vector<std::pair<std::string, std::optional<std::string>>> opened;
        for (const WindowKind& kind : WindowKind::all()) {
            opened.emplace_back(kind.id,
                                shownValues.contains(kind.id) ? shownValues.at(kind.id) : std::nullopt);
        }
        for (const auto& [kind, valueOf] : moreStates) {
            opened.emplace_back(kind, valueOf(met_));
        }
        for (const auto& [kind, value] : opened) {
            QWidget* window = registry.open(kind, value);
            if (window == nullptr) {
                found << QString::fromStdString(kind) + QStringLiteral(": doesn't open");
                continue;
            }
            const std::string shown =
                kind + (value ? ":" + (*value == met_.outsideBuddy ? std::string("online") : *value) : "");
            const bool draft = std::find(withDraft.begin(), withDraft.end(), shown) != withDraft.end() ||
                               std::find(withDraft.begin(), withDraft.end(), kind) != withDraft.end();
            if (RichField* field = window->findChild<RichField*>(); field != nullptr && draft) {
                QTest::keyClicks(field->view(), QStringLiteral("a draft, not sent"));
            }
            measure(QString::fromStdString(shown), *window);
        }
        // The sign-on page and the sign-up page, and each with the banner of settings set aside at
        // start over it; the buddy list under that banner too, and the list waiting to reconnect.
        QWidget* form = windowsOf(signedOff_).open("main");
        measure(QStringLiteral("main:signed off"), *form);
        auto* modeLink = form->findChild<SignOnForm*>()->findChild<QLabel*>(QStringLiteral("modeLink"));
        if (modeLink == nullptr) {
            found << QStringLiteral("main:signed off: no \"Get a Screen Name\" link");
            return found;
        }
        // As a click on its link does.
        emit modeLink->linkActivated(QStringLiteral("#"));
        measure(QStringLiteral("main:sign up"), *form);
        StoreNotices::shared().setAsideAtStart(
            {.file = "settings.json", .keptAs = "settings.json.damaged-" + std::string(40, 'x')});
        testing::settle();
        measure(QStringLiteral("main:sign up with settings set aside"), *form);
        emit modeLink->linkActivated(QStringLiteral("#"));
        measure(QStringLiteral("main:signed off with settings set aside"), *form);
        QWidget* list = windowsOf(ada).open("main");
        measure(QStringLiteral("main with settings set aside"), *list);
        StoreNotices::shared().dismiss(StoreNotices::Kind::setAside);
        testing::settle();
        measure(QStringLiteral("main:reconnecting"), *windowsOf(lost_).open("main"));
        // Drafts of one to six lines in every window with a compose field.
        for (const auto& [kind, value] : draftedWindows) {
            QWidget* window = windowsOf(ada).open(kind, value);
            RichField* field = window->findChild<RichField*>();
            if (field == nullptr) {
                found << QString::fromStdString(kind) + QStringLiteral(": no compose field");
                continue;
            }
            for (int lines = 1; lines <= 6; ++lines) {
                field->view()->selectAll();
                QTest::keyClick(field->view(), Qt::Key_Delete);
                // No key breaks a line in a compose field: a draft's lines are its words wrapped, about a
                // line's worth of them each at the window's width as it opens.
                for (int line = 1; line <= lines; ++line) {
                    QTest::keyClicks(field->view(), QStringLiteral("the %1 of a draft, not sent ").arg(line));
                }
                measure(QString::fromStdString(kind + ":" + value) +
                            QStringLiteral(" with a draft of %1 lines").arg(lines),
                        *window);
            }
        }
        // The admin button's badge of one, two and three characters.
        const AdminWaiting waiting = ada->operators().adminWaiting();
        QWidget* badged = windowsOf(ada).open("main");
        for (const int64_t reports : {1, 99, 150}) {
            ada->operators().apply(server::AdminWaiting{.reports = reports});
            testing::settle();
            measure(QStringLiteral("main with a badge of %1 reports").arg(reports), *badged, true);
        }
        ada->operators().apply(server::AdminWaiting{.reports = waiting.reports,
                                                    .pictures = waiting.pictures,
                                                    .inbox = waiting.inbox,
                                                    .gallery = waiting.gallery});
        // A forty-character name in every banner and header: a buddy gone live, a device that signed on,
        // an IM's and a group chat's header.
        const std::vector<LiveAlert> live = ada->apps().liveAlerts();
        const std::string notice = ada->account().newDeviceNotice().value_or("");
        ada->apps().setLiveAlerts({LiveAlert::make(
            longName, Activity{.kind = std::string(Activity::live), .title = "Compilers at dawn"})});
        ada->account().setNewDeviceNotice("Also signed on from " + longName + " just now.");
        testing::settle();
        measure(QStringLiteral("main with a 40-character name in its banners"), *windowsOf(ada).open("main"),
                true);
        ada->apps().setLiveAlerts(live);
        ada->account().setNewDeviceNotice(notice);
        measure(QStringLiteral("im with a 40-character name"), *windowsOf(ada).open("im", longName));
        measure(QStringLiteral("groupchat with a 40-character name"),
                *windowsOf(ada).open("groupchat", std::string("long")));
        // Each operators' pane, a row chosen in the lists beside a detail.
        for (const auto& [pane, chosenList] : shownPanes) {
            const AdminPaneRow& row = AdminPanes::row(pane);
            QWidget* window = windowsOf(ada).open("admin");
            window->findChild<AdminWindow*>()->select(row.pane);
            if (!chosenList.isEmpty()) {
                chooseFirstRow(*window, chosenList);
            }
            measure(QStringLiteral("admin:") +
                        QString::fromUtf8(row.title.data(), static_cast<int>(row.title.size())),
                    *window, true);
        }
        // Each page of the settings window.
        for (const SettingsPane& pane : SettingsPane::all()) {
            QWidget* window = windowsOf(ada).open("settings");
            window->findChild<SettingsWindow*>()->showPane(pane.title);
            measure(QStringLiteral("settings:") + pane.title, *window);
        }
        for (auto& made : registries) {
            for (QWidget* window : made->windows()) {
                window->close();
            }
        }
        return found;
    }

    // Where the window and each of its parts are, and the least size it allows.
    static std::vector<QRect> placesOf(QWidget& window) {
        std::vector<QRect> places{window.geometry(), QRect(QPoint(), window.minimumSize())};
        for (const QWidget* part : window.findChildren<QWidget*>()) {
            places.push_back(part->isVisibleTo(&window) ? part->geometry() : QRect());
        }
        return places;
    }

    // The window as its layouts leave it once no request is on its way through them: a part's new need
    // climbs through its layouts' requests, a level of them an event-loop pass (a detail in a scroll area
    // in a split in a pane, a list's rows measured at its new width), so it is laid out once a pass moves
    // nothing in it. `sized` gives it the size wanted (its least, which a pass may raise) as it goes.
    static void holdStill(QWidget& window, const std::function<void()>& sized = {}) {
        std::optional<std::vector<QRect>> before;
        EXPECT_TRUE(testing::eventually([&] {
            layOut(window);
            if (sized) {
                sized();
                layOut(window);
            }
            std::vector<QRect> now = placesOf(window);
            const bool held = before == now;
            before = std::move(now);
            return held;
        })) << testing::describe(&window).toStdString()
            << " never held still";
    }

    // The window at the least size it allows, once its parts have said what they need at that width:
    // a part that wraps needs more height the narrower it is.
    static void toSmallest(QWidget& window) {
        holdStill(window, [&window] {
            const QSize least =
                window.minimumSize().isEmpty() ? window.minimumSizeHint() : window.minimumSize();
            if (window.size() != least) {
                window.resize(least);
            }
        });
    }

    // Whether `widget` is placed by a layout of its parent's (its own, or one inside it).
    static bool laidOut(const QWidget& widget) {
        const std::function<bool(const QLayout&)> holds = [&](const QLayout& layout) {
            for (int index = 0; index < layout.count(); ++index) {
                QLayoutItem* item = layout.itemAt(index);
                if (item->widget() == &widget || (item->layout() != nullptr && holds(*item->layout()))) {
                    return true;
                }
            }
            return false;
        };
        const QWidget* parent = widget.parentWidget();
        return parent != nullptr && parent->layout() != nullptr && holds(*parent->layout());
    }

    // Two parts a grid puts in one cell on purpose: a strip and the buttons standing over its end.
    static bool sharingACell(const QWidget& one, const QWidget& other) {
        const auto* grid = qobject_cast<const QGridLayout*>(one.parentWidget()->layout());
        if (grid == nullptr || grid->indexOf(&one) < 0 || grid->indexOf(&other) < 0) {
            return false;
        }
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(&one), &row, &column, &rows, &columns);
        int otherRow = 0, otherColumn = 0;
        grid->getItemPosition(grid->indexOf(&other), &otherRow, &otherColumn, &rows, &columns);
        return row == otherRow && column == otherColumn;
    }

    // What a window shows drawn over itself or past its edge: a shown part a layout places over a
    // sibling it also places, or one the window's edge cuts (a part scrolled in a list is the list's).
    static QStringList crowded(const QString& what, QWidget& window) {
        QStringList found;
        const QRect bounds = window.rect();
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (widget->window() != &window || !widget->isVisibleTo(&window) || widget->size().isEmpty()) {
                continue;
            }
            bool scrolled = false;
            for (const QWidget* at = widget->parentWidget(); at != nullptr && at != &window;
                 at = at->parentWidget()) {
                const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
                scrolled = scrolled || (area != nullptr && area->viewport() == at);
            }
            if (scrolled) {
                continue;
            }
            const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            if (!bounds.contains(place)) {
                found << what + QStringLiteral(": %1 is cut by the window's edge (%2,%3 %4×%5 in %6×%7)")
                                    .arg(testing::describe(widget))
                                    .arg(place.x())
                                    .arg(place.y())
                                    .arg(place.width())
                                    .arg(place.height())
                                    .arg(bounds.width())
                                    .arg(bounds.height());
            }
            if (!laidOut(*widget)) {
                continue;
            }
            for (const QObject* object : widget->parentWidget()->children()) {
                const auto* sibling = qobject_cast<const QWidget*>(object);
                // Each pair once, the later sibling against the earlier.
                if (sibling == widget) {
                    break;
                }
                if (sibling == nullptr || sibling->isWindow() || !sibling->isVisibleTo(&window) ||
                    sibling->size().isEmpty() || !laidOut(*sibling) || sharingACell(*widget, *sibling)) {
                    continue;
                }
                if (const QRect both = widget->geometry().intersected(sibling->geometry()); !both.isEmpty()) {
                    found << what + QStringLiteral(": %1 is drawn over %2 (%3×%4 of them)")
                                        .arg(testing::describe(widget), testing::describe(sibling))
                                        .arg(both.width())
                                        .arg(both.height());
                }
            }
        }
        return found;
    }

    // Where a switched window differs from the one built in its look, in words; nothing when alike.
    // A window drawn at 1×, a spinner and a pulsing light (which move with the clock, not with the look)
    // covered. A hidden window lets a new font's layout requests wait until it is shown, which lays every
    // part out again from the inside out; so is it here, as it would be on the member's screen.
    static void layOut(QWidget& window) {
        QList<QWidget*> parts = window.findChildren<QWidget*>();
        std::reverse(parts.begin(), parts.end());
        for (QWidget* part : parts) {
            if (part->layout() != nullptr && !part->isWindow()) {
                part->layout()->activate();
            }
        }
        if (window.layout() != nullptr) {
            window.layout()->activate();
        }
    }

    // Where a part that moves with the clock draws in the window: its own place, and the shadow a
    // skin's surface casts of it.
    static QRect movingPlace(const QWidget& part, const QWidget& window) {
        int shadow = 0;
        for (const QWidget* at = &part; at != nullptr && at != &window; at = at->parentWidget()) {
            if (const auto* cast = qobject_cast<const QGraphicsDropShadowEffect*>(at->graphicsEffect())) {
                const QPointF offset = cast->offset();
                shadow = std::max(
                    shadow, static_cast<int>(std::ceil(
                                cast->blurRadius() + std::max(std::abs(offset.x()), std::abs(offset.y())))));
            }
        }
        return QRect(part.mapTo(&window, QPoint(0, 0)), part.size())
            .adjusted(-shadow, -shadow, shadow, shadow);
    }

    static QImage picture(QWidget& window) {
        layOut(window);
        QImage drawn = testing::drawn(window, 1);
        QPainter painter(&drawn);
        for (const BusySpinner* spinner : window.findChildren<BusySpinner*>()) {
            if (!spinner->isVisibleTo(&window)) {
                continue;
            }
            painter.fillRect(movingPlace(*spinner, window), Qt::magenta);
        }
        // So is a connection's light while it pulses.
        for (const ConnectionLight* light : window.findChildren<ConnectionLight*>()) {
            if (light->pulsing() && light->isVisibleTo(&window)) {
                painter.fillRect(movingPlace(*light, window), Qt::magenta);
            }
        }
        return drawn;
    }

    // Where a switched window differs from the one built in its look (drawn at 1×: the pictures at 2×
    // come from the same colours), in words; nothing when alike.
    static QStringList differences(const QString& what, QWidget& switched, const QImage& fresh) {
        const QImage one = picture(switched);
        if (one.size() != fresh.size()) {
            return {what + QStringLiteral(": %1×%2 where built in the look %3×%4")
                               .arg(one.width())
                               .arg(one.height())
                               .arg(fresh.width())
                               .arg(fresh.height())};
        }
        if (one == fresh) {
            return {};
        }
        int differing = 0;
        QPoint first;
        QRect box;
        QString firstColours;
        for (int y = 0; y < one.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(one.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
            for (int x = 0; x < one.width(); ++x) {
                if (a[x] != b[x]) {
                    if (differing++ == 0) {
                        first = QPoint(x, y);
                        firstColours = QStringLiteral("%1 for %2").arg(a[x], 8, 16).arg(b[x], 8, 16);
                    }
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        const QWidget* at = switched.childAt(first);
        return {what +
                QStringLiteral(": %1 pixels differ, the first at %2,%3 in %4")
                    .arg(differing)
                    .arg(first.x())
                    .arg(first.y())
                    .arg(at != nullptr ? testing::describe(at) : QStringLiteral("the window")) +
                QStringLiteral(" (%1, within %2,%3 %4×%5)")
                    .arg(firstColours)
                    .arg(box.x())
                    .arg(box.y())
                    .arg(box.width())
                    .arg(box.height())};
    }

    // The window at 1× and 2× in screenshots/look-switch/, named for what it shows.
    static void save(QWidget& window, QString name) {
        name.replace(u' ', u'-').replace(u':', u'-');
        layOut(window);
        const QString folder = testing::screenshotFolder() + QStringLiteral("/look-switch");
        QDir().mkpath(folder);
        for (const int scale : {1, 2}) {
            testing::drawn(window, scale)
                .save(folder + u'/' + name +
                      (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
        }
    }

    // The first widgets of a switched window that lie or measure otherwise than in the one built in its
    // look (the two have the same widgets, made in the same order), to say where a difference starts.
    static QString placedOtherwise(QWidget& switched, QWidget& fresh) {
        const QList<QWidget*> one = switched.findChildren<QWidget*>();
        const QList<QWidget*> other = fresh.findChildren<QWidget*>();
        if (one.size() != other.size()) {
            return QStringLiteral("; %1 widgets where built in the look %2")
                .arg(one.size())
                .arg(other.size());
        }
        QStringList found;
        for (qsizetype index = 0; index < one.size() && found.size() < 3; ++index) {
            const QRect a(one[index]->mapTo(&switched, QPoint(0, 0)), one[index]->size());
            const QRect b(other[index]->mapTo(&fresh, QPoint(0, 0)), other[index]->size());
            if (a != b && one[index]->isVisibleTo(&switched)) {
                found << QStringLiteral("%1 at %2,%3 %4×%5 (built: %6,%7 %8×%9)")
                             .arg(testing::describe(one[index]))
                             .arg(a.x())
                             .arg(a.y())
                             .arg(a.width())
                             .arg(a.height())
                             .arg(b.x())
                             .arg(b.y())
                             .arg(b.width())
                             .arg(b.height());
            }
        }
        return found.isEmpty() ? QString()
                               : QStringLiteral("; placed otherwise: ") + found.join(QStringLiteral(", "));
    }

    // The lists left unchosen: the room's people draw their emoji pictures in the band of the row's
    // text, where a chosen row's picture is read as text would be.
    static bool leftUnchosen(const QAbstractItemView& view) {
        return view.objectName() == QStringLiteral("peopleList") &&
               qobject_cast<const QListWidget*>(&view) == nullptr;
    }

    // The first row of every list that has none chosen, chosen as a member clicks it: a row of its own,
    // under its heading in a list of headings, not one a widget of its own covers.
    static void chooseInEveryList(QWidget& window) {
        layOut(window);
        for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            QItemSelectionModel* selection = view->selectionModel();
            if (selection == nullptr || view->selectionMode() == QAbstractItemView::NoSelection ||
                selection->hasSelection() || !view->isVisibleTo(&window) || leftUnchosen(*view)) {
                continue;
            }
            const QAbstractItemModel& model = *view->model();
            const auto choosable = [&](const QModelIndex& index) {
                return !model.hasChildren(index) && index.flags().testFlag(Qt::ItemIsSelectable) &&
                       view->indexWidget(index) == nullptr && !view->visualRect(index).isEmpty();
            };
            QModelIndex first;
            for (int row = 0; row < model.rowCount() && !first.isValid(); ++row) {
                const QModelIndex top = model.index(row, 0);
                if (choosable(top)) {
                    first = top;
                }
                for (int child = 0; child < model.rowCount(top) && !first.isValid(); ++child) {
                    if (choosable(model.index(child, 0, top))) {
                        first = model.index(child, 0, top);
                    }
                }
            }
            if (first.isValid()) {
                selection->setCurrentIndex(first,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        }
    }

    // The commonest colour of the picture within the boxes.
    static QColor commonest(const QImage& picture, std::initializer_list<QRect> boxes) {
        QHash<QRgb, int> counts;
        for (const QRect& box : boxes) {
            const QRect within = box & picture.rect();
            for (int y = within.top(); y <= within.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                for (int x = within.left(); x <= within.right(); ++x) {
                    ++counts[line[x]];
                }
            }
        }
        QRgb most = 0;
        int seen = 0;
        for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
            if (count.value() > seen) {
                most = count.key();
                seen = count.value();
            }
        }
        return seen > 0 ? QColor::fromRgb(most) : QColor();
    }

    // Every list's chosen row against the rest of its list: its fill stands out at 3:1 (a state, read as
    // a symbol is; a bar at its edge alone is too thin to show which row it is), and the texts on it read.
    // The list's ground is read in the rows' height above and below the chosen row. Drawn at 1×: the same
    // colours fill a row at 2×, and the texts at 2× are read with the rest of the window's.
    static QStringList chosenRowsApart(const QString& what, QWidget& window) {
        QStringList found;
        layOut(window);
        testing::drawn(window, 1);
        const QImage picture = testing::drawn(window, 1);
        std::vector<testing::Measured> places;
        for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            const QItemSelectionModel* selection = view->selectionModel();
            if (selection == nullptr || !selection->hasSelection() || !view->isVisibleTo(&window)) {
                continue;
            }
            const QWidget* viewport = view->viewport();
            const QRect area(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
            const QModelIndex first = selection->selectedIndexes().front();
            QRect row;
            for (const QModelIndex& index : selection->selectedIndexes()) {
                if (index.row() == first.row() && index.parent() == first.parent()) {
                    row |= view->visualRect(index).intersected(viewport->rect()).translated(area.topLeft());
                }
            }
            if (row.isEmpty()) {
                continue;
            }
            const QRect above = QRect(row.left(), row.top() - row.height(), row.width(), row.height()) & area;
            const QRect below = QRect(row.left(), row.bottom() + 1, row.width(), row.height()) & area;
            const QColor ground = commonest(picture, {above, below});
            const QColor highlight = commonest(picture, {row});
            const QString list = testing::describe(view);
            if (ground.isValid() && ColorMath::contrast(highlight, ground) < Theme::symbolContrast) {
                found << what + QStringLiteral(": the chosen row of %1 stands out at %2:1 (%3 on %4)")
                                    .arg(list)
                                    .arg(ColorMath::contrast(highlight, ground), 0, 'f', 2)
                                    .arg(highlight.name(), ground.name());
            }
            if (places.empty()) {
                places = testing::measuredPlaces(window);
            }
            for (const testing::Measured& place : places) {
                if (!place.box.intersects(row)) {
                    continue;
                }
                if (const auto reading = testing::shortfall(picture, place, 1); reading && !allowed(place)) {
                    found << what + QStringLiteral(": on the chosen row of %1, %2 reads at %3:1 (%4 on %5)")
                                        .arg(list, place.what)
                                        .arg(reading->ratio, 0, 'f', 2)
                                        .arg(reading->ink.name(), reading->ground.name());
                }
            }
        }
        return found;
    }

    // Texts and symbols below their ratios, links that read as the words around them, and what is cut
    // or runs past its window.
    static QStringList unreadable(const QString& what, QWidget& window) {
        return faint(what, window) << cut(what, window);
    }

    // Every text and symbol of a window that reads below its ratio, at 1× and 2×.
    static QStringList faint(const QString& what, QWidget& window) {
        QStringList found;
        // Read where the texts stand once laid out and drawn once: the first paint gives outside
        // labels and buttons their shown text, as the member's screen has long done.
        layOut(window);
        testing::drawn(window, 1);
        const std::vector<testing::Measured> places = testing::measuredPlaces(window);
        for (const int scale : {1, 2}) {
            const QImage picture = testing::drawn(window, scale);
            found << testing::linksLikeWords(what, window, picture, scale);
            for (const testing::Measured& place : places) {
                if (const auto reading = testing::shortfall(picture, place, scale);
                    reading && !allowed(place)) {
                    found << what + QStringLiteral(" %1×: %2 reads at %3:1 (%4 on %5)")
                                        .arg(scale)
                                        .arg(place.what)
                                        .arg(reading->ratio, 0, 'f', 2)
                                        .arg(reading->ink.name(), reading->ground.name());
                }
            }
        }
        return found;
    }

    // What a window cuts: a toolbar's buttons behind its overflow, what scrolls sideways or splits a
    // word, a label, switch, button or picker narrower or lower than its words, a field narrower than
    // its placeholder, a part that runs past its window.
    static QStringList cut(const QString& what, QWidget& window) {
        QStringList found;
        // A toolbar too narrow for its buttons hides the last behind its overflow button: cut as well.
        for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
            const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            if (bar->isVisibleTo(&window) && more != nullptr && more->isVisibleTo(bar)) {
                found << what + ": " + testing::describe(bar) + " puts buttons behind its overflow";
            }
        }
        found << scrolledOrSplit(what, window);
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            // A label squeezed to nothing is cut the most: only one that shows no words may be empty.
            const auto* label = qobject_cast<const QLabel*>(widget);
            const bool worded = label != nullptr && testing::hasWords(label->text());
            // A window over it (an alert it holds up) is read as a window of its own.
            if (widget->window() != &window || !widget->isVisibleTo(&window) ||
                (widget->size().isEmpty() && !worded)) {
                continue;
            }
            bool scrolled = false;
            for (const QWidget* at = widget->parentWidget(); at != nullptr && at != &window;
                 at = at->parentWidget()) {
                const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
                scrolled = scrolled || (area != nullptr && area->viewport() == at);
            }
            // A one-line label, switch or button narrower than its words is cut at its end, scrolled
            // with a list or not.
            const auto* box = qobject_cast<const QCheckBox*>(widget);
            const auto* button = qobject_cast<const QPushButton*>(widget);
            const bool oneLine = (label != nullptr && !label->wordWrap() && label->pixmap().isNull() &&
                                  testing::hasWords(label->text())) ||
                                 (box != nullptr && testing::hasWords(box->text())) ||
                                 (button != nullptr && testing::hasWords(button->text()));
            if (const auto* field = qobject_cast<const QLineEdit*>(widget);
                field != nullptr && field->text().isEmpty()) {
                // As far as its ink runs, which a last "X" takes past its advance.
                const int needed = inkedWidth(field->fontMetrics(), field->placeholderText());
                if (const int room = placeholderRoom(*field); room < needed) {
                    found << what + ": " + testing::describe(widget) +
                                 QStringLiteral(" cuts its placeholder \"%1\": %2 of the %3 px it needs")
                                     .arg(field->placeholderText())
                                     .arg(room)
                                     .arg(needed);
                }
            }
            // A picker narrower than the choice it shows cuts it.
            if (const auto* picker = qobject_cast<const QComboBox*>(widget);
                picker != nullptr && testing::hasWords(picker->currentText())) {
                QStyleOptionComboBox option;
                option.initFrom(picker);
                option.editable = picker->isEditable();
                // The style's own measure less a pixel of its frame, which the text never reaches.
                const QSize text(picker->fontMetrics().horizontalAdvance(picker->currentText()) - 1,
                                 picker->fontMetrics().height());
                if (const int needed =
                        picker->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, picker).width();
                    picker->width() < needed) {
                    found << what + ": " + testing::describe(widget) +
                                 QStringLiteral(" cuts \"%1\": %2 of the %3 px it needs")
                                     .arg(picker->currentText())
                                     .arg(picker->width())
                                     .arg(needed);
                }
            }
            // Nor is any of them lower than its lines: a label that wraps as high as its words need at
            // its width, the others as their line.
            if (const bool worded =
                    (label != nullptr && label->pixmap().isNull() && testing::hasWords(label->text())) ||
                    (box != nullptr && testing::hasWords(box->text())) ||
                    (button != nullptr && testing::hasWords(button->text()));
                worded) {
                const int forWidth =
                    widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : -1;
                const int needed = forWidth > 0 ? forWidth : widget->minimumSizeHint().height();
                if (widget->height() < needed) {
                    found << what + ": " + testing::describe(widget) +
                                 QStringLiteral(" is lower than its lines: %1 of the %2 px it needs")
                                     .arg(widget->height())
                                     .arg(needed);
                }
            }
            if (oneLine && widget->width() < widget->minimumSizeHint().width()) {
                found << what + ": " + testing::describe(widget) +
                             QStringLiteral(" is cut: %1 of the %2 px it needs")
                                 .arg(widget->width())
                                 .arg(widget->minimumSizeHint().width());
            }
            if (!scrolled &&
                !window.rect().contains(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()))) {
                found << what + ": " + testing::describe(widget) + " runs past its window";
            }
            // Words standing on a field's viewport (its prompt) are cut by the viewport's edge.
            if (const QWidget* parent = widget->parentWidget();
                oneLine && parent != nullptr &&
                qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) != nullptr &&
                qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent &&
                widget->geometry().right() > parent->rect().right()) {
                found << what + ": " + testing::describe(widget) +
                             QStringLiteral(" is cut by its field's edge: %1 of the %2 px it needs")
                                 .arg(parent->width() - widget->x())
                                 .arg(widget->width());
            }
        }
        return found;
    }

    // What scrolls only because its face grew: a list or field that scrolls sideways, a few lines of a
    // text field that scroll in it, and a word split inside a table's cell (between words is where a
    // cell wraps; only a name longer than any column may break inside).
    static QStringList scrolledOrSplit(const QString& what, QWidget& window) {
        QStringList found;
        for (const QAbstractScrollArea* area : window.findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisibleTo(&window)) {
                continue;
            }
            if (area->horizontalScrollBar()->isVisibleTo(area)) {
                found << what + ": " + testing::describe(area) + " scrolls sideways";
            }
            // One that scrolls up and down with its sideways bar off cuts what it shows at the right edge
            // instead. A strip that scrolls only sideways (the network bar's chips) is made to.
            if (const auto* scroll = qobject_cast<const QScrollArea*>(area);
                scroll != nullptr && scroll->widget() != nullptr &&
                scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                scroll->widget()->width() > scroll->viewport()->width()) {
                found << what + ": " + testing::describe(area) +
                             QStringLiteral(" cuts what it shows at its right edge (%1 of %2 px)")
                                 .arg(scroll->viewport()->width())
                                 .arg(scroll->widget()->width());
            }
            const auto* field = qobject_cast<const QPlainTextEdit*>(area);
            const QScrollBar* bar = area->verticalScrollBar();
            if (field != nullptr && bar->isVisibleTo(area) && bar->maximum() > 0 &&
                field->document()->blockCount() <= 3) {
                found << what + ": " + testing::describe(area) +
                             QStringLiteral(" scrolls its %1 lines").arg(field->document()->blockCount());
            }
        }
        // Laid out in the room as the cells lay out their text, breaking inside a word where it must: a
        // word that takes two lines is split.
        const auto splits = [](const QString& text, const QFont& font, int room) {
            const QStringList words =
                text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            return std::any_of(words.begin(), words.end(), [&](const QString& word) {
                QTextLayout layout(word, font);
                QTextOption option;
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(room);
                }
                layout.endLayout();
                return word.size() <= 16 && layout.lineCount() > 1;
            });
        };
        for (const QTableView* table : window.findChildren<QTableView*>()) {
            if (!table->isVisibleTo(&window) || !table->wordWrap()) {
                continue;
            }
            // The style's inset of an item's text and the wrapping delegate's inside it, on each side, and
            // the grid line beside the cell.
            const int inset =
                4 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) +
                (table->showGrid() ? 1 : 0);
            const QAbstractItemModel* model = table->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QString text = index.data().toString();
                    if (table->indexWidget(index) == nullptr &&
                        splits(text, table->font(), table->columnWidth(column) - inset)) {
                        found << what + ": " + testing::describe(table) +
                                     QStringLiteral(" splits a word of \"%1\" in its %2 px column")
                                         .arg(text)
                                         .arg(table->columnWidth(column));
                    }
                }
            }
            for (const QLabel* label : table->viewport()->findChildren<QLabel*>()) {
                if (label->isVisibleTo(table) && label->wordWrap() &&
                    splits(label->text(), label->font(),
                           label->contentsRect().width() - 2 * label->margin())) {
                    found << what + ": " + testing::describe(label) +
                                 QStringLiteral(" splits a word in its %1 px cell")
                                     .arg(label->contentsRect().width());
                }
            }
        }
        return found;
    }

    // How much of an empty field's width its placeholder may take, as the field lays out its text:
    // inside the frame's contents, less its text margins, two pixels each side and the room of a
    // button shown inside it.
    static int placeholderRoom(const QLineEdit& field) {
        QStyleOptionFrame option;
        option.initFrom(&field);
        option.lineWidth =
            field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
        const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
        const QMargins margins = field.textMargins();
        int room = contents.width() - margins.left() - margins.right() - 4;
        for (const QToolButton* inside : field.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (inside->isVisibleTo(&field)) {
                room -= inside->width();
            }
        }
        return room;
    }

    // Under a skin, the lists, fields and buttons of a window dressed in its surface are as light or dark
    // as the surface, whatever the desktop's look: a dark field on a light skin is the desktop showing
    // through it.
    static QStringList offTheSkin(const QString& what, QWidget& window) {
        const auto surface = skinGround(SkinSurfaceKind::window);
        if (!surface) {
            return {};
        }
        const auto darkness = [](const QColor& color) { return color.lightness() < 128 ? "dark" : "light"; };
        // What the window's frames hold, and a dressed window's (a sheet's) parts.
        QList<QWidget*> dressed;
        for (const ColorwayFrame* frame : window.findChildren<ColorwayFrame*>()) {
            dressed << frame->findChildren<QWidget*>();
        }
        if (qobject_cast<ColorwayFrame*>(&window) != nullptr ||
            (WindowDressing::dressable(window) && WindowDressing::wearsTheLook(window))) {
            dressed << window.findChildren<QWidget*>();
        }
        QStringList found;
        // A window's menu bar stands beside its frame, and its menus pop up from it: both on the skin's
        // surface too, not a dark strip over a light skin.
        if (const auto* main = qobject_cast<const QMainWindow*>(&window);
            main != nullptr && main->menuWidget() != nullptr) {
            if (const auto* bar = qobject_cast<const QMenuBar*>(main->menuWidget());
                bar != nullptr && bar->isVisibleTo(&window)) {
                std::vector<std::pair<QString, QColor>> grounds{
                    {testing::describe(bar), bar->palette().color(QPalette::Window)}};
                for (const QAction* action : bar->actions()) {
                    if (const QMenu* menu = action->menu()) {
                        menu->ensurePolished();
                        grounds.emplace_back(QStringLiteral("its menu ") + action->text(),
                                             menu->palette().color(QPalette::Base));
                    }
                }
                for (const auto& [part, ground] : grounds) {
                    if (std::string_view(darkness(ground)) != darkness(*surface)) {
                        found << what + ": " + part + " is " + darkness(ground) + " (" + ground.name() +
                                     ") on the skin's " + darkness(*surface) + " surface";
                    }
                }
            }
        }
        for (const QWidget* widget : dressed) {
            const auto* button = qobject_cast<const QPushButton*>(widget);
            const bool faced =
                qobject_cast<const QComboBox*>(widget) != nullptr || (button != nullptr && !button->isFlat());
            const bool based = qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
                               qobject_cast<const QLineEdit*>(widget) != nullptr ||
                               qobject_cast<const QTextEdit*>(widget) != nullptr ||
                               qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
                               qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
                               qobject_cast<const QCheckBox*>(widget) != nullptr;
            if (!widget->isVisibleTo(&window) || (!faced && !based)) {
                continue;
            }
            // A see-through ground (a message's text on the log's paper) shows the surface itself. A part
            // with a style sheet of its own is read like any other: the sheet keeps the palette it was
            // polished with, which is the fault this finds.
            const QColor face = widget->palette().color(faced ? QPalette::Button : QPalette::Base);
            const bool seeThrough =
                face.alpha() < 255 || widget->styleSheet().contains(QStringLiteral("transparent"));
            if (!seeThrough && std::string_view(darkness(face)) != darkness(*surface)) {
                found << what + ": " + testing::describe(widget) + " is " + darkness(face) + " (" +
                             face.name() + ") on the skin's " + darkness(*surface) + " surface";
            }
        }
        return found;
    }

    // Secondary text (an offline or invited member, a caption in the placeholder's ink) stands apart
    // from the primary text beside it: 1.5:1 between the two inks, where the light palette's pair stands
    // at 2.3:1 and the dark's at 1.8:1, and a secondary made too close to its ink at 1.3:1. A list drawn
    // faded while it waits fades every ink alike.
    static QStringList secondaryApart(const QString& what, QWidget& window) {
        constexpr double apart = 1.5;
        QStringList found;
        const auto check = [&](const QString& shown, const QColor& secondary, const QColor& primary) {
            if (const double ratio = ColorMath::contrast(secondary, primary); ratio < apart) {
                found << what + QStringLiteral(": secondary %1 stands at %2:1 from its text (%3 by %4)")
                                    .arg(shown)
                                    .arg(ratio, 0, 'f', 2)
                                    .arg(secondary.name(), primary.name());
            }
        };
        for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            const QAbstractItemModel* model = view->model();
            if (!view->isVisibleTo(&window) || model == nullptr || PaletteRules::isFaded(view)) {
                continue;
            }
            std::vector<QModelIndex> pending{QModelIndex()};
            while (!pending.empty()) {
                const QModelIndex parent = pending.back();
                pending.pop_back();
                for (int row = 0; row < model->rowCount(parent); ++row) {
                    for (int column = 0; column < model->columnCount(parent); ++column) {
                        const QModelIndex index = model->index(row, column, parent);
                        pending.push_back(index);
                        if (index.data(PaletteRules::itemInkRole).toInt() ==
                            static_cast<int>(PaletteRules::Ink::secondary)) {
                            check(testing::describe(view) + " " + index.data().toString(),
                                  index.data(Qt::ForegroundRole).value<QBrush>().color(),
                                  view->palette().color(QPalette::Text));
                        }
                    }
                }
            }
        }
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&window) && label->foregroundRole() == QPalette::PlaceholderText &&
                testing::hasWords(label->text()) && !PaletteRules::isFaded(label)) {
                check(testing::describe(label), label->palette().color(QPalette::PlaceholderText),
                      label->palette().color(QPalette::WindowText));
            }
        }
        return found;
    }

    // The states the windows show, made on the server as a member meets them.
    void meetStates() {
        signOn(grace, "Grace", "hopper");
        signOn(ada, "Ada", "op-secret-7");
        ASSERT_NO_FATAL_FAILURE(saveSearchedProfiles());
        // Taken already, so that closing the first sign-on's interests starts it over no more; shown
        // again at its second step, its card over the buddy list.
        ada->endTour();
        ada->setTourStep(int64_t{1});
        // A room of the directory with a topic and an owner: its lines under the room's name.
        server.addRoom("Workshop", "Tech", "Engines, kernels and compilers").info.owner = "Grace";
        ada->rooms().listRooms();
        // Grace waiting for an answer in the operators' Inbox: her row's name in bold.
        server.writeToHost("Grace", "Is the server down tonight?");
        // A day of Ada's log with Grace, for the chat-log browser to show.
        ada.defaults->set(Transcripts::Keys::folder, folder_.filePath(QStringLiteral("logs")).toStdString());
        ada.defaults->set(Transcripts::Keys::ims, true);
        FileTranscripts logs(*ada.defaults);
        logs.record(ChatLine::make({.from = "Grace",
                                    .text = "yesterday's line",
                                    .kind = ChatLine::Kind::message,
                                    .time = dateFromMilliseconds(1'700'000'000'000)}),
                    Transcripts::IM{.me = "Ada", .buddy = "Grace"});
        logs.flush();
        server.send("Ada", server::BuddyGroups{.list = {{"Friends", {"Grace", "Gus", "Hedy"}}}});
        // Hedy idle for twelve minutes by the held clock: her row's and her IM's idle times. This and the
        // report's age lie halfway between two texts, so that how the moments round can't choose.
        server.send("Ada", server::Buddies{
                               .list = {{.name = "Grace", .status = Status::online, .avatar = "G"},
                                        {.name = "Gus", .status = Status::offline, .avatar = "🙂"},
                                        {.name = "Hedy",
                                         .status = Status::idle,
                                         .avatar = "H",
                                         .idleSince = roundedMilliseconds(start_) - 12 * 60'000 - 30'000}}});
        // A report three hours old, open, in the operators' Reports.
        server.admin().reports.push_back(
            AdminReport{.id = 1,
                        .reason = ReportReason::spam,
                        .note = "links again",
                        .at = roundedMilliseconds(start_) - 3 * 3'600'000 - 1'800'000,
                        .target = 1003,
                        .targetName = "Mallory",
                        .reportedAs = "Mallory",
                        .reporter = 2,
                        .reporterName = "Grace",
                        .open = true});
        server.send("Ada", server::Blocked{.list = {BlockedMember{.name = "Mallory", .number = 1003}}});
        // A welcome of two lines, which its field holds without scrolling in every face.
        server.admin().server.motd = "Welcome to the loopback server.\nBe kind.";
        // An invite code in the operators' Invites, its note a few words that wrap between words only.
        server.admin().invites.push_back(AdminInvite{.code = "crew-7Q2K",
                                                     .createdAt = roundedMilliseconds(start_) - 3'600'000,
                                                     .maxUses = 1,
                                                     .uses = 1,
                                                     .note = "Grace's colleague",
                                                     .status = "used",
                                                     .usedBy = {"Grace"},
                                                     .createdBy = "Ada"});
        GroupChat crew{.id = "crew", .name = "Crew"};
        crew.members = {{.name = "Ada", .number = 1, .avatar = "🙂", .online = true},
                        {.name = "Grace", .number = 2, .avatar = "🙂", .online = true},
                        {.name = "Gus", .number = 4, .avatar = "🙂", .online = false}};
        crew.invited = std::vector<GroupChatMember>{{.name = "Hedy", .number = 5}};
        server.send("Ada", server::GroupChatState{.chat = crew});
        // One whose name is as long as names come, for its header read at its smallest.
        GroupChat named{.id = "long", .name = longName};
        named.members = crew.members;
        server.send("Ada", server::GroupChatState{.chat = named});
        // Asked into another, its row over the list's chats with Join and "No Thanks".
        server.send(
            "Ada", server::GroupChatInvite{.chat = {.id = "party", .name = "Friday Party"}, .from = "Grace"});
        // Their lines on the log paper, which a skin may make light whatever the desktop's look.
        server.send("Ada", server::Im{.from = "Grace", .text = "are you there?", .id = "grace-1"});
        server.send("Ada", server::GroupChatMessageMessage{.message = {.id = "crew-1",
                                                                       .seq = 1,
                                                                       .chat = "crew",
                                                                       .kind = "message",
                                                                       .from = "Grace",
                                                                       .fromNumber = 2,
                                                                       .text = "hello, crew",
                                                                       .at = 1'700'000'000'000}});
        // A room with Grace in it, entered: its scene with the people in it, and its compose field.
        ada->rooms().join("Workshop");
        grace->rooms().join("Workshop");
        // A send the server refused, in the IM and the group chat: the line with its error under it.
        server.refuseNext<client::Im>("Grace isn't taking messages right now.");
        ada->sendIM("Grace", "did this arrive?", {});
        server.refuseNext<client::SendToGroupChat>("That chat is read-only for now.");
        ada->groupChats().sendToGroupChat("crew", "and this?", {});
        // Over the buddy list: the strip of the server's last refusal, a sign-on from a new device and
        // a buddy gone live.
        ada->setLastError(Sentence::outside("That group name is taken."));
        ada->account().setNewDeviceNotice("Also signed on from Velmorin on another computer just now.");
        ada->apps().setLiveAlerts({LiveAlert::make(
            "Grace", Activity{.kind = std::string(Activity::live), .title = "Compilers at dawn"})});
        // A sign-on over TLS to a server whose certificate is not the one pinned for it: the question
        // whether to trust the new one waits, shown both fingerprints.
        const std::string earlierFingerprint =
            "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
        tls_.addAccount("Ada", "op-secret-7");
        ServerTrust::setPinned(*changed_.defaults,
                               {{ServerTrust::key("127.0.0.1", tls_.port()), earlierFingerprint}});
        changed_->signOn({.host = "127.0.0.1",
                          .port = tls_.port(),
                          .name = "Ada",
                          .password = "op-secret-7",
                          .encrypted = true});
        ASSERT_NO_FATAL_FAILURE(signOnOutside());
        ASSERT_NO_FATAL_FAILURE(signOnOutsideUnfinished());
        ASSERT_NO_FATAL_FAILURE(loseServer());
        ASSERT_NO_FATAL_FAILURE(signOnSealed());
        ASSERT_TRUE(testing::eventually(
            [&] {
                return changed_->trustPrompt().has_value() && ada->buddyList().isBlocked("Mallory") &&
                       ada->groupChats().groupChats().contains("crew") &&
                       ada->groupChats().groupChats().contains("long") &&
                       !ada->groupChats().groupChatInvites().empty() && !ada->rooms().directory().empty() &&
                       ada->buddyList().buddies().contains("grace") &&
                       ada->buddyList().buddies().contains("hedy") &&
                       ada->conversations().conversations().contains("grace") &&
                       refused(ada->conversations().conversations().at("grace")) &&
                       refused(ada->groupChats().linesOf("crew")) && entered("workshop", 2);
            },
            10'000));
        // Then Grace typing to Ada, in their IM and in the crew's chat: the windows' typing lines. After her
        // line in each has come, which ends her typing there.
        server.send("Ada", server::Typing{.from = "Grace", .isTyping = true});
        server.send("Ada", server::GroupChatTyping{.chat = "crew", .from = "Grace", .isTyping = true});
        ASSERT_TRUE(testing::eventually(
            [&] {
                return ada->conversations().typing().contains("grace") &&
                       !ada->groupChats().groupChatTypers().empty();
            },
            10'000))
            << "Grace typing to Ada in their IM and in the crew";
    }

    // The profiles a search for "tea" finds, each saved by its member: Grace's, online, and those of
    // members who signed off after saving theirs. Eight rows fit the results in the looks' own faces and
    // need a scroll bar under the skin's larger one.
    void saveSearchedProfiles() {
        const auto save = [](testing::Signed& who, Account::ProfileDraft profile) {
            std::optional<std::optional<std::string>> answer;
            who->account().saveProfile(profile, [&answer](const std::optional<Sentence>& error) {
                answer = error ? std::optional(error->sent()) : std::nullopt;
            });
            ASSERT_TRUE(testing::eventually([&] { return answer.has_value(); }));
            ASSERT_EQ(*answer, std::nullopt);
        };
        ASSERT_NO_FATAL_FAILURE(
            save(grace, {.location = "Arlington", .interests = {"COBOL", "tea"}, .searchable = true}));
        const std::vector<std::pair<std::string, Account::ProfileDraft>> gone{
            {"Gus", {.location = "Helsinki", .interests = {"kernels", "tea"}, .searchable = true}},
            {"Ida", {.location = "Lagos", .interests = {"tea", "chess"}, .searchable = true}},
            {"Jun", {.location = "Osaka", .interests = {"tea"}, .searchable = true}},
            {"Kit", {.location = "Cork", .interests = {"sailing", "tea"}, .searchable = true}},
            {"Lev", {.location = "Riga", .interests = {"tea"}, .searchable = true}},
            {"Max", {.location = "Graz", .interests = {"tea", "maps"}, .searchable = true}},
            {"Noa", {.location = "Haifa", .interests = {"tea"}, .searchable = true}}};
        for (const auto& [name, profile] : gone) {
            server.addAccount(name, name + "-pass");
            testing::Signed member;
            signOn(member, name, name + "-pass");
            ASSERT_NO_FATAL_FAILURE(save(member, profile));
            member->signOff();
            ASSERT_TRUE(testing::eventually(
                [&] { return member->state() == ChatClient::State::signedOff && !server.isSignedOn(name); }));
        }
    }

    // A session of Ada's on a server of its own that offers encryption, through the scripted link: her
    // IM with Grace is encrypted end to end, with a safety number.
    void signOnSealed() {
        ChatClient::Environment environment = testing::sessionEnvironment(*sealed_.defaults, sealed_.timers);
        environment.services.encryptionFactory = sealing_;
        sealed_.client = std::make_unique<ChatClient>(std::move(environment));
        testing::ScriptedLink& link = *sealing_->next;
        link.fetchedNumber = 2;
        link.statuses[2] = E2EStatus::encrypted;
        link.safetyNumbers[2] = "98686 41436 66149 20240 69589 69021 52771 14366 20577 40817 27265 30123";
        sealedServer_.addAccount("Ada", "op-secret-7");
        sealed_->signOn(
            {.host = "127.0.0.1", .port = sealedServer_.port(), .name = "Ada", .password = "op-secret-7"});
        ASSERT_TRUE(testing::eventually(
            [&] { return sealed_->state() == ChatClient::State::signedOn && sealing_->made == 1; }));
    }

    // A session of Ada's on a server of its own, with buddies in its list, that goes: it waits to reconnect
    // for as long as its timers stand still.
    void loseServer() {
        lostServer_.addAccount("Ada", "op-secret-7");
        lost_->signOn(
            {.host = "127.0.0.1", .port = lostServer_.port(), .name = "Ada", .password = "op-secret-7"});
        ASSERT_TRUE(testing::eventually([&] { return lost_->state() == ChatClient::State::signedOn; }));
        lostServer_.send("Ada", server::BuddyGroups{.list = {{"Friends", {"Grace", "Gus"}}}});
        lostServer_.send(
            "Ada", server::Buddies{.list = {{.name = "Grace", .status = Status::online, .avatar = "G"},
                                            {.name = "Gus", .status = Status::offline, .avatar = "🙂"}}});
        ASSERT_TRUE(testing::eventually([&] { return lost_->buddyList().buddies().size() == 2; }));
        lostServer_.dropConnections();
        ASSERT_TRUE(testing::eventually([&] { return lost_->state() == ChatClient::State::reconnecting; }));
        ASSERT_TRUE(lost_->reconnectIn().has_value());
    }

    // Ada's outside accounts, signed on to the loopback OSCAR server, one with a buddy online and one
    // offline and a warning from the network, one without groups, and one signed off: the buddy list
    // shows the first's rows and problem line, the block of each of the others under its name and
    // badge, and a chip for each.
    void signOnOutside() {
        ASSERT_TRUE(oscar_.start());
        oscar_.addAnsweringBuddy("Bob Smith", [](const std::string&) { return std::string("here"); });
        oscar_.addAccount("Ada Outside", "ada-pass", {{"Buddies", {"Bob Smith", "Cy Gone"}}});
        oscar_.addAccount("Ada Bare", "bare-pass");
        std::vector<QUuid> online;
        for (const auto& [name, password] :
             {std::pair{"Ada Outside", "ada-pass"}, std::pair{"Ada Bare", "bare-pass"}}) {
            NetworkAccount account = NetworkAccount::make(name);
            account.host = "127.0.0.1";
            account.port = oscar_.port();
            account.kind = AIMProtocol::oscar;
            outside_.save(account, password);
            online.push_back(QUuid::fromString(QString::fromStdString(account.id)));
        }
        // On the network's own host, never reached from here.
        NetworkAccount elsewhere = NetworkAccount::make("Ada Elsewhere");
        elsewhere.autoSignOn = false;
        outside_.save(elsewhere, "elsewhere-pass");
        for (const QUuid& id : online) {
            outside_.signOn(id);
        }
        // One whose server has gone: it fails and counts down to its retry on the held clock, whose
        // timers never bring the retry.
        ASSERT_TRUE(gone_.start());
        const uint16_t gonePort = gone_.port();
        gone_.stop();
        NetworkAccount retrying = NetworkAccount::make("Ada Retrying");
        retrying.host = "127.0.0.1";
        retrying.port = gonePort;
        retrying.kind = AIMProtocol::oscar;
        outside_.save(retrying, "retry-pass");
        const QUuid retryingId = QUuid::fromString(QString::fromStdString(retrying.id));
        outside_.signOn(retryingId);
        ASSERT_TRUE(testing::eventually(
            [&] {
                const NetworkConnection* connection = outside_.connection(retryingId);
                return connection != nullptr && connection->state().retryAt.has_value();
            },
            10'000));
        ASSERT_TRUE(testing::eventually(
            [&] {
                return std::all_of(online.begin(), online.end(),
                                   [&](const QUuid& id) {
                                       const NetworkConnection* connection = outside_.connection(id);
                                       return connection != nullptr && connection->isOnline();
                                   }) &&
                       oscar_.isOnline("Ada Outside") && oscar_.isOnline("Ada Bare");
            },
            10'000));
        // Its buddy online, with an IM answered and the info the network gives.
        NetworkConnection& first = *outside_.connection(online.front());
        const std::string bob = OSCAR::normalize("Bob Smith");
        met_.outsideBuddy = MainWindowRules::outsideConversation(online.front(), bob);
        first.sendIM(bob, "are you there?");
        first.fetchInfo(bob);
        ASSERT_TRUE(testing::eventually(
            [&] {
                return first.conversations().contains(bob) && first.conversations().at(bob).size() == 2 &&
                       first.infos().contains(bob);
            },
            10'000));
        // The network warns the first: its problem line at the end of the list, in its own ink.
        constexpr char level[] = {0x00, static_cast<char>(250)};
        oscar_.inject("Ada Outside",
                      aimtest::flap(2, 100,
                                    aimtest::snacBytes(0x0001, OSCAR::OService::evilNotification, 0,
                                                       QByteArray(level, sizeof level))));
        ASSERT_TRUE(
            testing::eventually([&] { return outside_.connection(online.front())->problem().has_value(); }));
    }

    // Two more outside sign-ons that don't finish, as a member meets them at the end of the buddy list:
    // one to a TOC server that holds back the buddy list, signing on for as long as the check runs (its
    // deadline is on the held timers), and one the OSCAR server refuses for its password, failed with
    // the server's reason and no retry.
    void signOnOutsideUnfinished() {
        ASSERT_TRUE(toc_.start());
        toc_.addAccount("Ada Toc", "toc-pass");
        toc_.holdConfig();
        oscar_.addAccount("Ada Refused", "right-pass");
        const auto saved = [&](const char* name, AIMProtocol kind, uint16_t port, const char* password) {
            NetworkAccount account = NetworkAccount::make(name);
            account.host = "127.0.0.1";
            account.port = port;
            account.kind = kind;
            outside_.save(account, password);
            const QUuid id = QUuid::fromString(QString::fromStdString(account.id));
            outside_.signOn(id);
            return id;
        };
        const QUuid signingOn = saved("Ada Toc", AIMProtocol::toc, toc_.port(), "toc-pass");
        const QUuid refused = saved("Ada Refused", AIMProtocol::oscar, oscar_.port(), "wrong-pass");
        using Kind = NetworkConnection::State::Kind;
        ASSERT_TRUE(testing::eventually(
            [&] {
                const NetworkConnection* held = outside_.connection(signingOn);
                const NetworkConnection* failed = outside_.connection(refused);
                const auto& sent = toc_.commands();
                return held != nullptr && held->state().kind == Kind::connecting &&
                       std::find(sent.begin(), sent.end(), "toc2_login") != sent.end() && failed != nullptr &&
                       failed->state().kind == Kind::failed && !failed->state().retryAt;
            },
            10'000))
            << "a TOC sign-on held back and an OSCAR sign-on refused";
    }

    // The first set switched through every built-in colorway, light and dark: each list's chosen row
    // read there. Only the windows with a chosen row are drawn.
    QStringList chosenRowsInEveryColorway() {
        QStringList problems;
        std::vector<std::pair<QString, QWidget*>> chosen;
        for (const auto& [kind, window] : built_.front().windows) {
            const QList<QAbstractItemView*> views = window->findChildren<QAbstractItemView*>();
            if (std::any_of(views.begin(), views.end(), [](const QAbstractItemView* view) {
                    return view->selectionModel() != nullptr && view->selectionModel()->hasSelection();
                })) {
                chosen.emplace_back(kind, window);
            }
        }
        for (const Colorway& colorway : Colorway::builtIn()) {
            for (const bool desktopDark : {false, true}) {
                // A colorway of a fixed scheme draws in it whatever the desktop is, as the store makes it.
                const bool dark = drawsDark(colorway.scheme, desktopDark);
                const std::string name =
                    colorway.id + (desktopDark ? " on a dark desktop" : " on a light desktop");
                wear(LookCase{name.c_str(), dark, colorway, false});
                for (const auto& [kind, window] : chosen) {
                    problems << chosenRowsApart(
                        kind + QStringLiteral(", switched to ") + QString::fromStdString(name), *window);
                    if (qEnvironmentVariableIsSet("VELMORIN_LOOK_SWITCH_PICTURES")) {
                        save(*window,
                             kind + "-" +
                                 QString::fromStdString(colorway.id + (desktopDark ? "-dark" : "-light")));
                    }
                }
            }
        }
        return problems;
    }

    // The first set switched through every built-in colorway, light and dark: every window's texts
    // and symbols read there, as in the looks built above.
    QStringList faintInEveryColorway() {
        QStringList problems;
        for (const Colorway& colorway : Colorway::builtIn()) {
            for (const bool desktopDark : {false, true}) {
                const std::string name =
                    colorway.id + (desktopDark ? " on a dark desktop" : " on a light desktop");
                wear(LookCase{name.c_str(), drawsDark(colorway.scheme, desktopDark), colorway, false});
                for (const auto& [kind, window] : built_.front().windows) {
                    problems << faint(kind + QStringLiteral(", switched to ") + QString::fromStdString(name),
                                      *window);
                }
            }
        }
        return problems;
    }

    // The sample skin with a 15-point interface face, larger than the looks' own: what is measured
    // once, in the font a window was built in, shows as cut or wrapped text under it.
    SkinManifest largeFace() {
        SkinManifest manifest = testing::sampleskin::write(folder_.path());
        manifest.fonts->ui->size = 15;
        return manifest;
    }

    // Whether the lines of a conversation or a chat hold one the server refused.
    static bool refused(const std::vector<ChatLine>& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const ChatLine& line) {
            return line.delivery.state() == ChatLineDelivery::State::failed;
        });
    }

    // Whether Ada is in the room with this many people.
    bool entered(const std::string& key, std::size_t people) const {
        const auto found = ada->rooms().rooms().find(key);
        return found != ada->rooms().rooms().end() && found->second.occupants.size() == people;
    }

    struct Built {
        std::size_t look;
        std::unique_ptr<WindowRegistry> registry;
        std::vector<std::unique_ptr<WindowRegistry>> pages;
        std::vector<std::pair<QString, QWidget*>> windows;
    };

    testing::LoopbackServer tls_{
        testing::LoopbackServerOptions{.tls = testing::TestCertificates::selfSigned()}};
    testing::Signed changed_;
    testing::LoopbackServer lostServer_{
        testing::LoopbackServerOptions::withCapabilities({std::string(Capability::groupChats)})};
    testing::Signed lost_;
    testing::Signed signedOff_;
    std::shared_ptr<testing::ScriptedFactory> sealing_ = std::make_shared<testing::ScriptedFactory>();
    testing::LoopbackServer sealedServer_{
        testing::LoopbackServerOptions::withCapabilities({std::string(Capability::e2e)})};
    testing::Signed sealed_;
    aimtest::LoopbackOSCARServer oscar_;
    aimtest::LoopbackOSCARServer gone_;
    aimtest::LoopbackTOCServer toc_;
    // The app's clock held still, at the moment the check began: every time on screen reads the same
    // in each look however long the check takes.
    Date start_ = std::chrono::system_clock::now();
    ScreenClock::Held held_{[start = start_] { return start; }};
    // The outside accounts every window of the registry shows, the add sheet's among them, on the same
    // clock, with timers that stand still.
    std::unique_ptr<UserDefaults> outsideDefaults_ = UserDefaults::inMemory();
    ManualTimers outsideTimers_;
    Networks outside_{*outsideDefaults_, NetworkServices{.timers = &outsideTimers_,
                                                         .clock = [start = start_] { return start; }}};
    QTemporaryDir folder_;
    std::shared_ptr<LoadedSkin> skin_ =
        std::make_shared<LoadedSkin>(largeFace(), folder_.path().toStdString());
    Look before_ = LookSource::shared().look();
    std::unique_ptr<AppMenus> menus_;
    std::vector<Built> built_;
    std::set<std::string> unmetSheets_;
    QStringList dressProblems_;
    std::vector<std::pair<QString, QWidget*>> popups_;
    Met met_;
};

// About a minute and a half in the debug build on a busy machine, as much of it processor time; the
// windows under a skin paint slowest. Every sheet row is met in a state, so a new row without one fails here.
TEST_F(LookSwitch, EveryWindowKindReadsAsBuiltInEachLookAfterEverySwitch) {
    meetStates();
    QElapsedTimer timer;
    timer.start();
    QStringList problems;
    const auto compareAll = [&](const Built& fresh, const QString& how) {
        std::printf("%s: %lld ms\n", qPrintable(how), static_cast<long long>(timer.elapsed()));
        // Every window drawn without the keys, whichever window was shown last: the keyboard's ring is
        // read by the check of edges and keyboard places.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        std::vector<QImage> pictures;
        for (const auto& [kind, window] : fresh.windows) {
            pictures.push_back(picture(*window));
        }
        for (const Built& other : built_) {
            if (&other == &fresh) {
                continue;
            }
            for (std::size_t index = 0; index < other.windows.size(); ++index) {
                const QString what = QStringLiteral("%1, built %2, %3")
                                         .arg(other.windows[index].first, looks()[other.look].name, how);
                // A window that reads as the one built in the look reads as well as it: only one that
                // differs is read again.
                const QStringList found = differences(what, *other.windows[index].second, pictures[index]);
                if (!found.isEmpty()) {
                    problems << found.front() + placedOtherwise(*other.windows[index].second,
                                                                *fresh.windows[index].second);
                    save(*other.windows[index].second, fresh.windows[index].first + "-" +
                                                           looks()[fresh.look].name + "-from-" +
                                                           looks()[other.look].name);
                    problems << unreadable(what, *other.windows[index].second);
                }
            }
        }
    };
    // Each look's windows built in it, the earlier ones switched to it as they are.
    for (std::size_t look = 0; look < looks().size(); ++look) {
        wear(looks()[look]);
        build(look);
        ASSERT_EQ(built_.size(), look + 1) << "the windows of " << looks()[look].name << " weren't all built";
        checkDressed(QString::fromLatin1(looks()[look].name));
        const Built& fresh = built_.back();
        for (const auto& [kind, window] : fresh.windows) {
            // VELMORIN_LOOK_SWITCH_PICTURES=1 keeps every window as built in each look, to look at.
            if (qEnvironmentVariableIsSet("VELMORIN_LOOK_SWITCH_PICTURES")) {
                save(*window, kind + "-" + looks()[look].name);
            }
            problems << unreadable(kind + QStringLiteral(", built ") + looks()[look].name, *window);
            problems << offTheSkin(kind + QStringLiteral(", built ") + looks()[look].name, *window);
            problems << secondaryApart(kind + QStringLiteral(", built ") + looks()[look].name, *window);
            problems << chosenRowsApart(kind + QStringLiteral(", built ") + looks()[look].name, *window);
        }
        compareAll(fresh, QStringLiteral("switched to %1").arg(looks()[look].name));
    }
    // Then back down the looks, each set compared with the windows built where it lands.
    std::size_t from = looks().size() - 1;
    for (const std::size_t look : wayBack()) {
        wear(looks()[look]);
        checkPopups(QStringLiteral("%1 → %2").arg(looks()[from].name, looks()[look].name));
        compareAll(built_[look],
                   QStringLiteral("switched %1 → %2").arg(looks()[from].name, looks()[look].name));
        from = look;
    }
    std::printf("the look switch check took %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_TRUE(unmetSheets_.empty())
        << "sheets no state met wants: " << ::testing::PrintToString(unmetSheets_);
    dressProblems_.removeDuplicates();
    EXPECT_TRUE(dressProblems_.isEmpty()) << dressProblems_.mid(0, 40).join('\n').toStdString();
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                    << problems.mid(0, 80).join('\n').toStdString();
}

// Every window kind of the table, its further states and the states its least size must follow (its
// pages, each banner, drafts of one to six lines, badges of one to three digits, a 40-character name
// in every banner and header, the operators' panes with their detail open), at the smallest size its
// window allows and one step above it, in each look: nothing it shows is drawn over another part, cut
// by the window's edge, shorter than its line or scrolled sideways. One case a look, each within a
// test's time on two cores; app.smallestSizesAt2x reads them again at twice the size, where text
// metrics round otherwise. The cases other work mends are listed at the top (expectedAtSmallest).
class SmallestSizes : public LookSwitch, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SmallestSizes, EveryWindowStateHoldsWhatItShowsAtItsSmallestSize) {
    if (GetParam() >= looks().size()) {
        GTEST_SKIP() << "VELMORIN_LOOKS leaves this look out";
    }
    meetStates();
    QElapsedTimer timer;
    timer.start();
    wear(looks()[GetParam()]);
    QStringList problems = atSmallestSizes(looks()[GetParam()].name);
    std::printf("the smallest sizes took %lld ms\n", static_cast<long long>(timer.elapsed()));
    problems.removeDuplicates();
    std::set<QString> stillFailing;
    QStringList unexpected;
    for (const QString& problem : problems) {
        if (const auto expected = expectedCase(problem)) {
            stillFailing.insert(*expected);
            std::printf("expected: %s\n", problem.toStdString().c_str());
        } else {
            unexpected << problem;
        }
    }
    const std::string worn = looks()[GetParam()].name;
    for (const ExpectedCase& expected : expectedAtSmallest) {
        const bool here = expected.looks.empty() || std::find(expected.looks.begin(), expected.looks.end(),
                                                              worn) != expected.looks.end();
        if (here && !stillFailing.contains(expected.start)) {
            unexpected
                << QStringLiteral("\"%1\" holds now: take it off expectedAtSmallest").arg(expected.start);
        }
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.size() << " problems:\n"
                                      << unexpected.mid(0, 80).join('\n').toStdString();
}

// The cases by the looks' names, as looks() lists them all.
std::string lookNamed(const ::testing::TestParamInfo<std::size_t>& info) {
    static const std::vector<std::string> names{"light", "dark", "bubblegum", "skin", "skinDark"};
    return names.at(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryLook, SmallestSizes, ::testing::Range<std::size_t>(0, 5), lookNamed);

// The windows built in the first look, each with a row chosen in every list, switched through every
// built-in colorway on a light and a dark desktop: the chosen row stands out from its list. Apart from
// the check above, so that each keeps well within a test's time.
TEST_F(LookSwitch, EveryChosenRowStandsOutInEveryBuiltInColorway) {
    meetStates();
    wear(looks().front());
    build(0);
    ASSERT_EQ(built_.size(), 1U);
    QStringList problems = chosenRowsInEveryColorway();
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                    << problems.mid(0, 80).join('\n').toStdString();
}

// The windows built in the first look, switched through every built-in colorway on a light and a dark
// desktop: every text reads at 4.5:1 and every large text and symbol at 3:1, at 1× and 2×.
TEST_F(LookSwitch, EveryWindowReadsInEveryBuiltInColorway) {
    meetStates();
    wear(looks().front());
    build(0);
    ASSERT_EQ(built_.size(), 1U);
    QStringList problems = faintInEveryColorway();
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                    << problems.mid(0, 80).join('\n').toStdString();
}

// Every window kind and its further states, and every sheet of the sheet tables, as built for the
// checks above: each button a member sees grey says beside it why.
TEST_F(LookSwitch, EveryGreyButtonSaysWhyBesideIt) {
    meetStates();
    wear(looks().front());
    build(0);
    ASSERT_EQ(built_.size(), 1U);
    QStringList problems;
    for (const auto& [kind, window] : built_.front().windows) {
        problems << testing::greyWithoutReason(kind, *window);
    }
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                    << problems.mid(0, 80).join('\n').toStdString();
}

// The windows built in the first look, switched into each look and into High Contrast light and dark
// (a switched window draws as the one built in its look, above): every control that takes input stands
// out from what is around it at 3:1, and every Tab stop, with the keys on it, differs from itself
// without them by 3:1 along its ring, at 1× and 2×. Each window is shown and given the keys for its
// stops; a pop-up, which would take the pointer, is read by the check above alone.
TEST_F(LookSwitch, EveryEdgeAndKeyboardPlaceShowsInEveryLook) {
    meetStates();
    wear(looks().front());
    build(0);
    ASSERT_EQ(built_.size(), 1U);
    std::vector<LookCase> worn = looks();
    worn.push_back({"contrast", false, Colorway::highContrast(), false});
    worn.push_back({"contrast-dark", true, Colorway::highContrast(), false});
    QElapsedTimer timer;
    timer.start();
    QStringList problems;
    for (const LookCase& look : worn) {
        wear(look);
        for (const auto& [kind, window] : built_.front().windows) {
            const QString what = kind + QStringLiteral(", in ") + look.name;
            layOut(*window);
            for (const int scale : {1, 2}) {
                const QImage picture = testing::drawn(*window, scale);
                problems << testing::edgesApart(what, *window, picture, scale);
                // High Contrast's links too, which the looks above don't wear.
                problems << testing::linksLikeWords(what, *window, picture, scale);
            }
            if (window->windowType() == Qt::Popup) {
                continue;
            }
            const bool hidden = !window->isVisible();
            KeyboardFocus::activate(*window);
            if (testing::eventually([&] { return window->isActiveWindow(); }, 5'000)) {
                problems << testing::focusUnseen(what, *window);
            } else {
                problems << what + QStringLiteral(": never took the keys");
            }
            if (hidden) {
                window->hide();
            }
        }
        std::printf("edges and keyboard places in %s: %lld ms\n", look.name,
                    static_cast<long long>(timer.elapsed()));
    }
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n"
                                    << problems.mid(0, 150).join('\n').toStdString();
}

} // namespace
} // namespace velmorin
