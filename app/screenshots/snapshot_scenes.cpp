/*
 * Holds the table of pictures screenshot mode takes, each row pairing a name and a size with a
 * function that builds the view. Snapshots::run walks the rows in order, gives each maker its
 * row's session, that session's window registry and the settings, and passes the view it returns
 * to sceneWindow, which sizes and shows it. Rows of one session share its models and registry, and
 * capture starts only after the last row is built, so what one maker changes there can still show
 * in an earlier row's picture. Rows without a session get null pointers for both.
 */
#include "app/screenshots/snapshot_scenes.hpp"

#include "app/account/account_notices.hpp"
#include "app/account/icon_crop_view.hpp"
#include "app/account/privacy_settings_pane.hpp"
#include "app/account/recovery_views.hpp"
#include "app/account/report_sheet.hpp"
#include "app/account/two_factor_views.hpp"
#include "app/account/visible_to_sheet.hpp"
#include "app/admin/admin_inbox_pane.hpp"
#include "app/admin/admin_server_pane.hpp"
#include "app/admin/host_chat_window.hpp"
#include "app/admin/problems_pane.hpp"
#include "app/appearance/appearance_settings_pane.hpp"
#include "app/appearance/locker_summary.hpp"
#include "app/buddylist/custom_status_sheet.hpp"
#include "app/frame/server_capabilities.hpp"
#include "app/frame/settings_form.hpp"
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/im_window.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/people/find_people_window.hpp"
#include "app/people/interests_sheet.hpp"
#include "app/people/profile_window.hpp"
#include "app/platform/app_updater.hpp"
#include "app/rooms/directory_window.hpp"
#include "app/rooms/props_sheet.hpp"
#include "app/rooms/room_settings_sheet.hpp"
#include "app/rooms/room_window.hpp"
#include "app/screenshots/snapshots.hpp"
#include "app/shell/advanced_settings_pane.hpp"
#include "app/shell/chat_log_settings_pane.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/shell/sign_on_form.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/sounds/sound_settings_pane.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QDialog>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using Session = SampleSession;

// A sheet shown inside its scene instead of over a window.
QWidget* inPlace(QDialog* sheet) {
    // A QDialog starts out as a window of its own. The plain widget type lets it be held as a
    // child inside the window that sceneWindow makes.
    sheet->setWindowFlags(Qt::Widget);
    // Clears any modality the sheet's own constructor set, since many sheets are shown during one
    // run and none may block the others.
    sheet->setModal(false);
    return sheet;
}

// Opens nothing: the scenes' windows stand alone.
void openNothing(const std::string&) {}
// The same for openers that also carry an optional value, as the profile window's does.
void openNothingWithValue(const std::string&, const std::optional<std::string>&) {}

// Serves directly as the maker of many rows. What the window shows, from the sign-on form to a
// buddy list, comes from the row's session alone. It dereferences both the session and the
// registry, so a row using it must name a session.
QWidget* mainWindow(SceneSetting& s) {
    return new MainWindow(SessionModels::mainWindow(*s.session), s.defaults, *s.windows);
}

// Takes a buddy besides the setting, so rows wrap it in a lambda that fixes the name. The name is
// the lower-case key, "xxfoxxx" for the member whom the report scene spells "xXFoxXx".
QWidget* imWindow(SceneSetting& s, const char* buddy) {
    return new IMWindow(SessionModels::imWindow(*s.session), s.defaults, *s.windows, buddy);
}

// Both callbacks do nothing, so neither a link to another window nor a report leads out of the
// picture. As with imWindow, the key is lower-case and is fixed by the row's lambda.
QWidget* profileWindow(SceneSetting& s, const char* key) {
    return new ProfileWindow(
        SessionModels::profileWindow(*s.session), openNothingWithValue, [](const ReportTarget&) {}, key);
}

// Makes both certificate scenes: without a previous fingerprint for 6-trust-server, with one for
// 7-certificate-changed. It takes no SceneSetting because neither row has a session.
QWidget* trustSheet(bool changed) {
    const std::string fingerprint =
        "AF:FC:CC:BD:EE:DF:D5:7B:45:62:35:34:8C:FB:EF:A5:1E:BE:FF:D4:03:09:76:00:DD:EA:BD:84:62:82:02:01";
    // Stays empty for a server met for the first time; only the changed certificate has an earlier
    // fingerprint to set beside the new one.
    std::optional<std::string> previous;
    if (changed) {
        // Reading the fingerprint backwards gives a second one of the same shape that is sure to
        // differ. It has 32 pairs and 31 colons, 95 characters, so each colon lands on a colon's
        // place again: the ending 82:02:01 becomes the beginning 10:20:28.
        previous = std::string(fingerprint.rbegin(), fingerprint.rend());
    }
    return inPlace(new TrustSheet(TrustPrompt("chat.example.net:5190", fingerprint, previous, [](bool) {})));
}

// The sample sign-in code setup: a 32-character base32 key and its 88-character authenticator link.
TwoFactorSetup sampleSetup() {
    // Kept in one string because the setup holds it twice, by itself and inside the link, and the
    // two must agree.
    const std::string key = "JBSWY3DPEHPK3PXPMFRGGZDFMZTWQ2LK";
    // The key goes into the link unescaped, which holds as long as it has only base32 letters and
    // digits. The link's length is 40 characters before the key, 32 for the key and 16 after it,
    // 88 in all.
    return TwoFactorSetup{.secret = key,
                          .link = "otpauth://totp/Velmorin:sk8rgrrl?secret=" + key + "&issuer=Velmorin"};
}

// Needs no session. The holder supplies the 12 points of space around the crop view, because
// sceneWindow's own layout has no margins.
QWidget* iconCrop() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* crop = new IconCropView(240, holder);
    crop->setPicture(Snapshots::sampleLandscape(), false);
    // Without an alignment the layout would stretch the crop view over the whole cell; centred, it
    // keeps to its own size hint and the spare room falls around it.
    layout->addWidget(crop, 0, Qt::AlignCenter);
    return holder;
}

// The models come from the host session, but signedOn answers true whatever the session's state,
// and openChat does nothing.
QWidget* inbox(SceneSetting& s) {
    auto* pane = new AdminInboxPane(AdminInboxPane::Models{.operators = s.session->operators(),
                                                           .signedOn = [] { return true; },
                                                           .openChat = [](const std::string&) {}});
    // The conversations are sample records, not the session's, and are put in before the pane is
    // returned, so they are there when sceneWindow measures what it needs.
    pane->preview(SampleSessions::inbox());
    return pane;
}

// The invitation is made here and not taken from the session, which supplies only the apps model.
// Text meant for display goes through sampleText, while the id, app and game keys stay plain
// strings.
QWidget* challenge(SceneSetting& s) {
    // Counted from the moment this scene is built, against the real clock the sheet is given
    // below. Capture waits for the remaining scenes and then 1500 ms more, so at most about 95 of
    // the 97 seconds are left in the picture. A much shorter time could run out before it is
    // taken.
    const Date expires = std::chrono::system_clock::now() + 97s;
    return inPlace(new ChallengeSheet(s.session->apps(),
                                      ChallengeInvite{.id = "c1",
                                                      .from = sampleText("n00b"),
                                                      .app = "plonko",
                                                      .game = "pool",
                                                      .gameName = sampleText("rated 8-Ball"),
                                                      .expiresAt = expires},
                                      [] { return std::chrono::system_clock::now(); }));
}

// The name is given in its display spelling, but the evidence is looked up under the lower-case
// key, the same one 14-impersonation-warning opens. The row must keep a session that has this
// conversation.
QWidget* report(SceneSetting& s) {
    ChatClient& c = *s.session;
    return inPlace(new ReportSheet(c.buddyList(), c.operators(),
                                   ReportTarget{.name = sampleText("xXFoxXx"),
                                                .evidence = c.conversations().evidence("xxfoxxx", 20),
                                                .source = "this conversation"}));
}

// The demonstration group chat, with someone still invited.
QWidget* groupChat(SceneSetting& s) {
    // Makes a new window on each call, so the long-draft scene can change its own without touching
    // the one in 41-group-chat.
    return new GroupChatWindow(SessionModels::groupChatWindow(*s.session), s.defaults, *s.windows,
                               std::string(Snapshots::demoGroupChat));
}

// The same group chat holding a draft of five lines, which the window's least height makes room for.
QWidget* groupChatLongDraft(SceneSetting& s) {
    // The cast is unchecked and holds only while groupChat returns the GroupChatWindow itself. If
    // it came to return a holder or a page around the window, this would be undefined behaviour.
    auto* window = static_cast<GroupChatWindow*>(groupChat(s));
    // Four line breaks make the five lines. The draft is set before the window is returned, so
    // that sceneWindow's least-size step sees it; the row asks for the same 560 by 420 as the
    // scene without a draft.
    window->compose().setDraft("Five lines of a draft:\nwho brings the snacks,\nwho brings the games,\n"
                               "who books the room,\nand who tells the others.",
                               {});
    return window;
}

// The room is written out here and not looked up in the session's rooms. Its owner is sk8rgrrl and
// canEdit is true, so the sheet is given a room that may be changed.
QWidget* roomSettings(SceneSetting& s) {
    ChatClient& c = *s.session;
    return inPlace(new RoomSettingsSheet({.rooms = c.rooms(),
                                          .account = c.account(),
                                          .operators = c.operators(),
                                          .uploads = c.uploads(),
                                          .server = ServerCapabilities::of(c.connectionStatus())},
                                         RoomInfo{.name = sampleText("Zine Club"),
                                                  .category = std::string(RoomInfo::memberRooms),
                                                  .topic = sampleText("Cut & paste"),
                                                  .scene = "lounge",
                                                  .count = 3,
                                                  .owner = sampleText("sk8rgrrl"),
                                                  .ownerNumber = 10001,
                                                  .locked = false,
                                                  .canEdit = true}));
}

// Each row gives the id, the size, the session or nullopt, whether the window fills its
// background, and the maker. The id is also the picture's file name, so two equal ids would write
// over each other. Only the whole id has to be unique: two rows begin with 40. Pictures are made
// in the order of the rows, not of their numbers.
std::vector<SnapshotScene> scenes() {
    // Shared by the main window's scenes that need no other height or width. Sizes in this table
    // are lower bounds, since sceneWindow widens for a larger face and grows for what the view
    // needs.
    const QSize list(280, 520);
    return {
        {"1-sign-on", list, Session::signedOff, false, mainWindow},
        {"1b-sign-up",
         {280, 640},
         Session::signedOff,
         true,
         [](SceneSetting& s) {
             // The form is built by itself, since its mode is a constructor argument that
             // mainWindow offers no way to pass. It shares the signed-off session with 1-sign-on.
             return new SignOnForm(SessionModels::signOnForm(*s.session), s.defaults,
                                   SignOnForm::Mode::register_);
         }},
        {"2-buddy-list", list, Session::demo, false, mainWindow},
        {"3-instant-message",
         {420, 340},
         Session::demo,
         false,
         [](SceneSetting& s) { return imWindow(s, "n00b"); }},
        // The settings panes' scenes take the panes' own heights: their forms are laid out by this
        // desktop's metrics, taller than the picture sizes they began with, which cut their feet.
        {"40-appearance-settings",
         {520, 722},
         std::nullopt,
         true,
         [](SceneSetting&) {
             // Has no session, so everything comes from shared objects. The appearance store is
             // the one in which run has already recorded the --dark choice, before any scene is
             // made.
             return scrollingPage(new AppearanceSettingsPane(AppearanceStore::shared(),
                                                             new LockerSummary(LockerSync::shared(), true)));
         }},
        {"4-room-directory",
         {420, 440},
         Session::demo,
         false,
         [](SceneSetting& s) {
             return new DirectoryWindow(SessionModels::directoryWindow(*s.session), *s.windows);
         }},
        {"5-chat-room",
         {860, 620},
         Session::demo,
         false,
         [](SceneSetting& s) {
             return new RoomWindow(SessionModels::roomWindow(*s.session), s.defaults, *s.windows,
                                   "the lobby");
         }},
        {"35-balloon-kinds",
         {860, 620},
         Session::balloons,
         false,
         [](SceneSetting& s) {
             // The same window and room as 5-chat-room. Only the session differs, so whatever sets
             // the two pictures apart has to be arranged in SampleSessions.
             return new RoomWindow(SessionModels::roomWindow(*s.session), s.defaults, *s.windows,
                                   "the lobby");
         }},
        {"41-group-chat", {560, 420}, Session::demo, false, groupChat},
        {"41b-group-chat-long-draft", {560, 420}, Session::demo, false, groupChatLongDraft},
        {"8-offline-messages",
         {420, 340},
         Session::demo,
         false,
         [](SceneSetting& s) { return imWindow(s, "cactusjack"); }},
        {"9-reconnecting", list, Session::reconnecting, false, mainWindow},
        // As wide as the window opens, where every page's button stands on one row.
        {"10-settings",
         {620, 502},
         Session::demo,
         true,
         [](SceneSetting& s) {
             // The networks belong to the demo session's registry, which run makes once and hands
             // to every scene of that session.
             return new SettingsWindow(SessionModels::settingsWindow(*s.session), s.defaults, openNothing,
                                       s.windows->networks());
         }},
        {"10b-settings-sounds",
         {520, 700},
         Session::demo,
         true,
         [](SceneSetting& s) {
             // The sounds switch at its default, never the member's own choice.
             s.defaults.set("sounds.on", true);
             // The switch is set before the pane is built, so the pane finds it on from the start.
             // The value stays in the settings afterwards, where scenes made later find it too.
             return scrollingPage(new SoundSettingsPane(s.defaults, LockerSync::shared()));
         }},
        {"10c-settings-chat-logs",
         {500, 482},
         Session::demo,
         true,
         [](SceneSetting& s) {
             return scrollingPage(new ChatLogSettingsPane(s.session->encryption(), s.defaults, openNothing));
         }},
        {"10d-settings-advanced",
         {500, 320},
         Session::demo,
         true,
         [](SceneSetting& s) {
             // The connection status is the demo session's; the updater is a shared object tied to
             // no session.
             return scrollingPage(
                 new AdvancedSettingsPane(s.session->connectionStatus(), AppUpdater::shared()));
         }},
        {"11-profile",
         {380, 440},
         Session::demo,
         false,
         [](SceneSetting& s) { return profileWindow(s, "n00b"); }},
        {"11b-own-profile-waiting-icon",
         {380, 360},
         Session::demo,
         false,
         [](SceneSetting& s) { return profileWindow(s, "sk8rgrrl"); }},
        {"12-profile-offline",
         {380, 360},
         Session::demo,
         false,
         [](SceneSetting& s) { return profileWindow(s, "cactusjack"); }},
        {"13-find-people",
         {460, 520},
         Session::demo,
         false,
         [](SceneSetting& s) {
             // A local list, so that the rows can be changed below before the window gets them.
             std::vector<MemberSummary> results = Snapshots::demoResults();
             for (MemberSummary& row : results) {
                 // Name and location are turned back into bytes first, because sampleText works on
                 // plain strings; the interests already are strings.
                 row.name = sampleText(OutsideText::bytes(row.name));
                 row.location = sampleText(OutsideText::bytes(row.location));
                 std::vector<std::string>& interests = row.interests;
                 // Writes each result over its source, which transform allows when the output
                 // begins where the input does. A member without interests is left as is.
                 std::transform(interests.begin(), interests.end(), interests.begin(), sampleText);
             }
             return new FindPeopleWindow(
                 SessionModels::findPeopleWindow(*s.session),
                 [](const std::string&, const std::optional<std::string>&, WindowOpening) {}, "BBS", results);
         }},
        {"14-impersonation-warning",
         {440, 300},
         Session::demo,
         false,
         [](SceneSetting& s) { return imWindow(s, "xxfoxxx"); }},
        {"15-report", {420, 470}, Session::demo, true, report},
        {"16-buddy-request",
         {380, 230},
         Session::buddyRequest,
         true,
         [](SceneSetting& s) { return inPlace(new BuddyRequestSheet(s.session->buddyList())); }},
        {"17-privacy",
         {500, 630},
         Session::demo,
         true,
         [](SceneSetting& s) {
             return scrollingPage(new PrivacySettingsPane(SessionModels::privacySettings(*s.session)));
         }},
        {"1c-sign-on-code", {280, 560}, Session::codeRequest, false, mainWindow},
        {"17b-privacy-sign-in-codes",
         {500, 720},
         Session::twoFactor,
         true,
         [](SceneSetting& s) {
             // The same pane as 17-privacy over the twoFactor session, in a scene 90 points
             // taller, 720 against 630.
             return scrollingPage(new PrivacySettingsPane(SessionModels::privacySettings(*s.session)));
         }},
        {"40-turn-on-sign-in-codes",
         {420, 420},
         Session::demo,
         true,
         [](SceneSetting& s) {
             // The setup is made here and not asked of the account, so the sheet shows the same
             // key and link in every run.
             return inPlace(new TurnOnTwoFactorSheet(s.session->account(), sampleSetup()));
         }},
        // The sheet's own height with this desktop's controls: 54 points more than the scene had, which cut
        // the People box and the buttons.
        {"18-room-settings", {480, 384}, Session::demo, true, roomSettings},
        {"19-props",
         {520, 560},
         Session::demo,
         true,
         [](SceneSetting& s) {
             ChatClient& c = *s.session;
             return inPlace(new PropsSheet({.rooms = c.rooms(),
                                            .uploads = c.uploads(),
                                            .server = ServerCapabilities::of(c.connectionStatus())}));
         }},
        {"20-custom-status",
         {440, 400},
         Session::demo,
         true,
         [](SceneSetting& s) { return inPlace(new CustomStatusSheet(s.session->account(), nullptr)); }},
        {"21-long-status", list, Session::longStatus, false, mainWindow},
        {"22-games-buddy-list", list, Session::apps, false, mainWindow},
        {"22b-apps-narrow", {240, 520}, Session::apps, false, mainWindow},
        {"22c-operator-waiting", list, Session::operator_, false, mainWindow},
        {"33-recovery-reminder", {280, 420}, Session::recovery, false, mainWindow},
        {"34-recovery-code",
         {380, 270},
         std::nullopt,
         true,
         [](SceneSetting&) { return inPlace(new RecoveryCodeSheet("K7QM-4XRT-9BZP-2LWD")); }},
        {"32-tour", {280, 600}, Session::tour, false, mainWindow},
        {"31-recent-from-log",
         {420, 300},
         Session::chatLog,
         false,
         [](SceneSetting& s) { return imWindow(s, "gh0st"); }},
        {"30-streams-buddy-list", {280, 560}, Session::streams, false, mainWindow},
        {"25-newcomer-buddy-list", {280, 560}, Session::host, false, mainWindow},
        {"26-what-are-you-into",
         {400, 330},
         Session::host,
         true,
         [](SceneSetting& s) {
             ChatClient& c = *s.session;
             // The six choices are passed in from here; the session supplies only the three
             // models.
             return inPlace(
                 new InterestsSheet(c.buddyList(), c.account(), c.operators(),
                                    {sampleText("Frag Arena 2"), sampleText("chiptunes"), sampleText("anime"),
                                     sampleText("skating"), sampleText("pixel art"), sampleText("BBSes")}));
         }},
        {"38-invisible-buddy-list", list, Session::invisible, false, mainWindow},
        {"39-visible-to",
         {400, 420},
         Session::invisible,
         true,
         [](SceneSetting& s) {
             ChatClient& c = *s.session;
             return inPlace(new VisibleToSheet(c.account(), c.buddyList(), c.operators()));
         }},
        {"37-icon-crop", {390, 360}, std::nullopt, true, [](SceneSetting&) { return iconCrop(); }},
        {"36-admin-problems",
         {760, 300},
         Session::host,
         false,
         [](SceneSetting& s) {
             // The session supplies the pane's models, but the problems are sample records,
             // already in the order newest first.
             return new AdminProblemsPane(
                 SessionModels::admin(*s.session), [](const std::string&) {}, SampleSessions::problems());
         }},
        {"27-host-inbox", {460, 220}, Session::host, false, inbox},
        {"28-host-chat",
         {420, 380},
         Session::host,
         true,
         [](SceneSetting& s) {
             return new HostChatWindow(SessionModels::hostChatWindow(*s.session, s.defaults), "rollerqueen");
         }},
        {"29-challenged", {320, 250}, Session::apps, true, challenge},
        {"24-admin-server",
         {600, 1392},
         Session::demo,
         true,
         [](SceneSetting& s) {
             // The figures are sample ones, as with the problems pane, so they don't depend on the
             // demo session's state.
             return new AdminServerPane(SessionModels::admin(*s.session), SampleSessions::server());
         }},
        {"23-game-invite",
         {420, 380},
         Session::apps,
         false,
         [](SceneSetting& s) { return imWindow(s, "n00b"); }},
        {"6-trust-server", {420, 262}, std::nullopt, true, [](SceneSetting&) { return trustSheet(false); }},
        {"7-certificate-changed",
         {420, 345},
         std::nullopt,
         true,
         [](SceneSetting&) { return trustSheet(true); }},
    };
}

} // namespace

// Returns the one table by reference, valid until the process ends. Asking for it makes no
// widgets; that happens only when a row's make is called, so a caller may read ids and sizes
// without building a scene.
const std::vector<SnapshotScene>& SnapshotScenes::all() {
    // Built on the first call and kept, so later calls return the same rows.
    static const std::vector<SnapshotScene> table = scenes();
    return table;
}

} // namespace velmorin
