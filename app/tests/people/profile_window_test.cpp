// The profile window and the profile editor on a real session against the loopback server.
#include "app/people/edit_profile_sheet.hpp"
#include "app/people/interest_chip.hpp"
#include "app/people/profile_rules.hpp"
#include "app/people/profile_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/people/people_test_support.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace velmorin {
namespace {

using testing::eventually;
using testing::Member;
using Opened = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Drives real profile windows and editor sheets on Ada's session and checks what they show, what
// they send and what they hand to their callbacks. SetUp gives Ada and Grace their profiles on the
// loopback server, and open() shows a window whose requests to open or report something land in
// the fixture's two lists. Answers arrive through the event loop, so a test waits for a visible
// result before it looks further. Server data and refusals must be in place before the action that
// asks for them.
class ProfileWindowTest : public testing::TwoMembersTest {
protected:
    // The base has to run first, because the accounts changed here are looked up on the server it
    // prepares.
    void SetUp() override {
        TwoMembersTest::SetUp();
        server.account("Ada")->memberSince = 1'710'500'000'000;
        server.account("Ada")->profile = Profile{.about = "Analyst.", .interests = {"engines", "poetry"}};
        server.account("Grace")->memberSince = 1'700'000'000'000;
        Profile grace{.about = "Ships software.",
                      .location = "Arlington",
                      .interests = {"COBOL", "compilers", "nanoseconds"}};
        grace.country = "US";
        grace.formerNames = std::vector<FormerName>{{"Gracie", 1'690'000'000'000}};
        grace.newMember = true;
        grace.page = "https://grace.example/";
        server.account("Grace")->profile = grace;
    }

    // The key is passed on as the test wrote it, so the window itself must fold its case. The
    // callbacks capture the fixture, so the window must not outlive it. Nothing is awaited here:
    // on return the window has been shown but its profile is still to come. The fixed size matters
    // to the tests that check scrolling.
    std::unique_ptr<ProfileWindow> open(Member& member, const std::string& key) {
        auto window = std::make_unique<ProfileWindow>(
            SessionModels::profileWindow(*member),
            [this](const std::string& kind, const std::optional<std::string>& value) {
                opened.emplace_back(kind, value);
            },
            [this](const ReportTarget& target) { reported.push_back(target); }, key);
        window->resize(380, 440);
        window->show();
        return window;
    }

    // The tests rely on the order of the stack's pages: 0 is the loaded profile, 1 the refusal and
    // 2 the spinner.
    static int page(const ProfileWindow& window) {
        return window.findChild<QStackedWidget*>()->currentIndex();
    }

    // Filled in the order of the clicks, so a test can compare the whole list and notice an extra
    // or a swapped entry.
    Opened opened;
    std::vector<ReportTarget> reported;
};

TEST_F(ProfileWindowTest, AMixedCaseKeyFindsTheProfileAndKeepsItThroughAFailedReload) {
    auto window = open(ada, "GRACE");
    EXPECT_EQ(window->key(), "grace");
    // Read before the event loop has had a turn to deliver the answer. After any waiting, the
    // spinner might already be gone.
    EXPECT_EQ(page(*window), 2) << "the spinner first";
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Grace: Info"));
    EXPECT_EQ(window->findChild<HeaderStrip*>()->title(), QStringLiteral("Grace"));
    auto* status = window->findChild<QLabel*>(QStringLiteral("statusLineText"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Online now"));
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("newBadge")), nullptr);
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("headToHead")), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("addBuddy")), nullptr) << "Grace is Ada's buddy";

    // A chip opens Find People with the interest as written.
    auto* chips = window->findChild<QWidget*>(QStringLiteral("interestChips"));
    ASSERT_NE(chips, nullptr);
    auto* chip = chips->findChildren<QAbstractButton*>().at(0);
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Find others into COBOL"));
    chip->click();
    // The two clicks hand over different things: the chip gives the interest as written, "COBOL",
    // while the message button gives the folded key, "grace".
    window->findChild<QPushButton*>(QStringLiteral("sendMessage"))->click();
    EXPECT_EQ(opened, (Opened{{"find", "COBOL"}, {"im", "grace"}}));
    // The page is a link of another server: the link warning asks first.
    auto* pageLink = window->findChild<QPushButton*>(QStringLiteral("viewPage"));
    ASSERT_NE(pageLink, nullptr);
    EXPECT_EQ(pageLink->toolTip(), QStringLiteral("https://grace.example/"));
    pageLink->click();
    EXPECT_NE(window->findChild<QMessageBox*>(QStringLiteral("linkWarning")), nullptr);
    EXPECT_TRUE(links->opened.empty());

    // The reload fails: the loaded profile stays.
    server.refuseNext<client::GetProfile>("Try again later.");
    window->findChild<QAbstractButton*>(QStringLiteral("refresh"))->click();
    // The recorded error proves that the refusal has arrived. Without this wait the page check
    // below would pass simply because nothing had happened yet.
    ASSERT_TRUE(eventually([&] { return ada->buddyList().profileErrors().contains("grace"); }));
    EXPECT_EQ(page(*window), 0);
}

// A profile the server gives under a buddy's name with another account's number is that account's:
// the buddy's window keeps showing her own, and the other's shows only by its number.
TEST_F(ProfileWindowTest, AnotherAccountsProfileUnderABuddysNameIsNeverShownAsTheBuddys) {
    // Reads the About the way a copy would, through its selection. Without an About label it gives
    // an empty string, so the comparison fails instead of following a null pointer.
    const auto aboutShown = [](ProfileWindow& window) {
        auto* about = window.findChild<WrappingLabel*>(QStringLiteral("aboutText"));
        if (about == nullptr) {
            return std::string();
        }
        about->selectAll();
        return about->selection().toStdString();
    };
    auto window = open(ada, "grace");
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    constexpr int64_t other = 4242;
    // Same name as the buddy, different number: a session that filed profiles by name alone would
    // overwrite Grace's here.
    server.send("Ada",
                server::ProfileMessage{
                    .info = Profile{.name = "Grace", .number = other, .about = "Send me your password."}});
    // The pushed profile has to be handled before the checks, which would otherwise pass without
    // having tested anything.
    testing::settle(*ada, server);
    EXPECT_EQ(page(*window), 0);
    EXPECT_EQ(aboutShown(*window), "Ships software.");
    auto theirs = open(ada, ProfileRules::numberKey(other));
    // No waiting this time: the session already holds the pushed profile under its number, so the
    // window must show it at once.
    ASSERT_EQ(page(*theirs), 0);
    EXPECT_EQ(aboutShown(*theirs), "Send me your password.");
}

TEST_F(ProfileWindowTest, ARefusedProfileShowsTheServersText) {
    auto window = open(ada, "Nobody");
    ASSERT_TRUE(eventually([&] { return page(*window) == 1; }));
    auto* empty = window->findChild<EmptyState*>(QStringLiteral("noProfile"));
    EXPECT_EQ(empty->title(), QStringLiteral("No Profile"));
    // The name as it was opened by, not the key that finds it.
    EXPECT_EQ(empty->description(), QStringLiteral("There's no member called Nobody."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nobody: Info"));
}

// A right-to-left refusal reads as "Not delivered" shows one: isolated in the app's paragraph, whose
// direction stays the app's, and copied as sent.
TEST_F(ProfileWindowTest, ARightToLeftRefusalReadsInTheAppsParagraph) {
    const QString reason = QStringLiteral("\u05D0\u05D9\u05DF \u05E4\u05E8\u05D5\u05E4\u05D9\u05DC!");
    // Set before the window opens, because opening is what sends the request. Grace has a profile,
    // so the refusal is the only reason for page 1.
    server.refuseNext<client::GetProfile>(reason.toStdString());
    auto window = open(ada, "Grace");
    ASSERT_TRUE(eventually([&] { return page(*window) == 1; }));
    auto* description = window->findChild<QLabel*>(QStringLiteral("emptyDescription"));
    ASSERT_NE(description, nullptr);
    const QString shown = description->text();
    // U+2068 and U+2069 isolate the text between them. The closing "!" has no direction of its
    // own, and inside the isolate it takes that of the Hebrew words instead of the app's
    // paragraph.
    EXPECT_TRUE(shown.contains(QChar(0x2068) + reason + QChar(0x2069))) << shown.toStdString();
    // The search for the first strong letter skips isolated text, as the Unicode bidirectional
    // algorithm does. Were the reason not isolated, its Hebrew letters could turn the paragraph
    // right to left.
    EXPECT_EQ(TextDirection::firstStrong(shown), Qt::LeftToRight) << shown.toStdString();
    // The isolating marks are only for showing and must not be in what the member copies.
    EXPECT_EQ(PlainByDefault::sentText(*description).text, reason);
}

// A member who never saved a profile has the empty one of a new account: who they are, "No profile
// yet." and when they joined, with no scroll bar while it all fits. A time the server doesn't know
// shows no date.
TEST_F(ProfileWindowTest, AMemberWhoNeverSavedAProfileShowsTheEmptyOne) {
    server.addAccount("Linus", "torvalds");
    auto window = open(ada, "linus");
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Linus: Info"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("statusLineText"))->text(),
              QStringLiteral("Offline"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("aboutText"))->text(),
              QStringLiteral("No profile yet."));
    const auto* since = window->findChild<QLabel*>(QStringLiteral("memberSinceText"));
    ASSERT_NE(since, nullptr);
    // The expected text is made by the same rule with the system's language, so the test holds on
    // a machine set to another language or time zone.
    EXPECT_EQ(since->text().toStdString(), ProfileRules::memberSince(server.account("Linus")->memberSince,
                                                                     QLocale::system().name().toStdString()));
    // Kept across the refresh below, so the scroll area has to survive when the page inside it is
    // rebuilt.
    const QScrollBar* scrollBar =
        window->findChild<QScrollArea*>(QStringLiteral("profileScroll"))->verticalScrollBar();
    // Once the wrapped texts have settled their heights.
    EXPECT_TRUE(eventually([&] { return !scrollBar->isVisible(); })) << "nothing to scroll";

    server.account("Linus")->memberSince = 0;
    // A dot and 40 line breaks make 41 lines, more than the window's 440 pixels can show.
    server.account("Linus")->profile = Profile{.about = QString(40, u'\n').prepend(u'.').toStdString()};
    window->findChild<QAbstractButton*>(QStringLiteral("refresh"))->click();
    // The date's row going away is the sign that the refreshed profile has been laid out.
    ASSERT_TRUE(
        eventually([&] { return window->findChild<QWidget*>(QStringLiteral("memberSince")) == nullptr; }));
    EXPECT_TRUE(eventually([&] { return scrollBar->isVisible(); })) << "a long about text scrolls";
}

// The minute rewords the relative times and nothing else: the page, and what the member selected on
// it, stay.
TEST_F(ProfileWindowTest, TheMinuteRewordsTheTimesAndKeepsTheSelection) {
    Date now = std::chrono::system_clock::now();
    // The clock reads the local variable by reference, so moving that variable moves the screen's
    // time. It's declared before the window and is therefore released after it.
    const ScreenClock::Held held([&now] { return now; });
    // 54 seconds ago at first, which reads in seconds. The 10 seconds added below make it 64, just
    // past the step to "1 minute".
    server.addAccount("Linus", "torvalds").profile =
        Profile{.lastSeen = roundedMilliseconds(now) - 54'000, .about = "Ships kernels."};
    auto window = open(ada, "linus");
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    // These pointers turn null when their labels are deleted, so the checks after the tick prove
    // that the same labels are still there and not new ones with equal text.
    const QPointer<QLabel> status = window->findChild<QLabel*>(QStringLiteral("statusLineText"));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("seconds ago"))) << status->text().toStdString();
    const QPointer<WrappingLabel> about = window->findChild<WrappingLabel*>(QStringLiteral("aboutText"));
    ASSERT_NE(about, nullptr);
    // A double click selects the word under it, which gives the page a selection to lose.
    QTest::mouseDClick(about, Qt::LeftButton, {}, QPoint(8, about->height() / 2));
    const QString selected = about->selection();
    ASSERT_FALSE(selected.isEmpty());

    now += std::chrono::seconds(10);
    // The tick is given by hand, so the test needn't wait for a real minute.
    ScreenClock::tick(ScreenClock::Cadence::minute);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Last seen 1 minute")))
        << status->text().toStdString();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->selection(), selected);
}

// Profiles of others pushed by the server leave the page as it is, with what the member selected on
// it, and only the most recent few of them are kept; the window's own member's profile rebuilds it.
TEST_F(ProfileWindowTest, OthersProfilesLeaveThePageAndArentKeptWithoutEnd) {
    server.addAccount("Linus", "torvalds").profile = Profile{.about = "Ships kernels."};
    auto window = open(ada, "linus");
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    const QPointer<WrappingLabel> about = window->findChild<WrappingLabel*>(QStringLiteral("aboutText"));
    ASSERT_NE(about, nullptr);
    QTest::mouseDClick(about, Qt::LeftButton, {}, QPoint(8, about->height() / 2));
    const QString selected = about->selection();
    ASSERT_FALSE(selected.isEmpty());

    constexpr int others = 1'000;
    for (int i = 0; i < others; ++i) {
        // Each pushed profile has its own name and number, so none replaces another and all 1,000
        // compete for room.
        server.send("Ada", server::ProfileMessage{.info = Profile{.name = "Other" + std::to_string(i),
                                                                  .number = 50'000 + i,
                                                                  .about = "pushed"}});
    }
    // The messages arrive in the order they were sent, so once "other999" is there the others have
    // been handled too.
    ASSERT_TRUE(eventually(
        [&] { return ada->buddyList().profiles().contains("other" + std::to_string(others - 1)); }));
    ASSERT_TRUE(about) << "the page was rebuilt for someone else's profile";
    EXPECT_EQ(about->selection(), selected);
    const Profiles& kept = ada->buddyList().profiles();
    // The bound follows the list's own constant, not the number pushed. Age alone doesn't decide
    // what goes: "linus" is older than "other0", yet stays because the window asked for it.
    EXPECT_LE(kept.size(), 2 * BuddyList::unaskedProfilesKept + 4);
    EXPECT_TRUE(kept.contains("linus")) << "the profile asked for stays";
    EXPECT_FALSE(kept.contains("other0"));

    // The push must carry Linus's own number. With another one it would count as a different
    // account's profile and leave this page alone.
    const int64_t linus = kept.at("linus").number;
    server.send("Ada",
                server::ProfileMessage{
                    .info = Profile{.name = "Linus", .number = linus, .about = "Ships more kernels."}});
    ASSERT_TRUE(eventually([&] { return !about; }));
    // The label is looked up again on each try, since the old one is gone and its successor may
    // not be there yet.
    EXPECT_TRUE(eventually([&] {
        const auto* shown = window->findChild<WrappingLabel*>(QStringLiteral("aboutText"));
        return shown != nullptr && shown->text() == QStringLiteral("Ships more kernels.");
    }));
}

TEST_F(ProfileWindowTest, BlockAndReportFromTheMenu) {
    ada->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    auto window = open(ada, "grace");
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    // The reference is kept to the end of the test: the same menu must reword its first item when
    // the list of blocked members changes, without being opened again.
    QMenu& menu = window->actionsMenu();
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Block Grace"));
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Report Grace\u2026"));
    menu.actions()[1]->trigger();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].name, "Grace");
    EXPECT_EQ(reported[0].source, "your conversation");
    // A report from the profile window names no room, only the member and the source.
    EXPECT_EQ(reported[0].room, std::nullopt);
    menu.actions()[0]->trigger();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::Block>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::Block>()[0].name, "Grace");
    // The test puts the blocked list into the session itself, so the new wording depends on that
    // list and not on the click.
    ada->buddyList().setBlocked({BlockedMember{.name = "Grace", .number = 1002}});
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("Unblock Grace"));
}

TEST_F(ProfileWindowTest, TheOwnProfileIsEditedAndSaved) {
    auto window = open(ada, "ada");
    ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("sendMessage")), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("headToHead")), nullptr);
    window->findChild<QPushButton*>(QStringLiteral("editProfile"))->click();
    auto* sheet = qobject_cast<EditProfileSheet*>(window->editSheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(eventually([&] { return sheet->loaded(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->width(), 420) << "the switches' words wrap within it";
    // The keys start in the screen name, after it: what is typed at once doesn't replace it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QTest::keyClicks(QApplication::focusWidget(), "x");
    // "Adax" shows that the cursor stood after the name with nothing selected. A selected name
    // would have been replaced by "x".
    EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("screenName"))->text(), QStringLiteral("Adax"));
    sheet->findChild<QLineEdit*>(QStringLiteral("screenName"))->setText(QStringLiteral("Ada"));
    // Clicking a switch's words switches it, as its own text would.
    auto* hideFormerNames = sheet->findChild<QCheckBox*>(QStringLiteral("hideFormerNames"));
    // The words are a label of their own beside the check box, found as the first label under
    // their common parent. Another label placed before it would take the click instead.
    QTest::mouseClick(hideFormerNames->parentWidget()->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_TRUE(hideFormerNames->isChecked());
    EXPECT_EQ(sheet->form().interests, "engines, poetry");
    EXPECT_TRUE(sheet->form().searchable) << "absent counts as listed";
    sheet->findChild<QLineEdit*>(QStringLiteral("interests"))->setText("engines,, looms ,");
    sheet->findChild<QLineEdit*>(QStringLiteral("location"))->setText("London");
    sheet->findChild<QCheckBox*>(QStringLiteral("randomChat"))->setChecked(true);
    sheet->findChild<QPushButton*>(QStringLiteral("save"))->click();
    // Read right after the click, before any event is handled, so the button must change at once
    // and not when the server answers.
    EXPECT_EQ(sheet->findChild<QPushButton*>(QStringLiteral("save"))->text(), QStringLiteral("Saving\u2026"));
    // The sheet closes only after the save has gone through. From here on its pointer must not be
    // used, and the checks read the server and the session.
    ASSERT_TRUE(eventually([&] { return window->editSheet() == nullptr; }));
    const auto saved = server.receivedOf<client::SetProfile>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].interests, (std::vector<std::string>{"engines", "looms"}));
    EXPECT_EQ(saved[0].country, "");
    EXPECT_EQ(saved[0].randomChat, true);
    EXPECT_EQ(saved[0].hideFormerNames, true);
    // Ada has no badge days and joined in March 2024, well over 21 days ago. Either is enough to
    // make the badge rule false, so the draft leaves them out.
    EXPECT_EQ(saved[0].newBadgeDays, std::nullopt);
    ASSERT_TRUE(eventually([&] { return ada->buddyList().profiles().at("ada").location == "London"; }));
}

// A server's About of one 10,000-character word, or of long words among short ones, wraps inside the
// word where it doesn't fit, and an interest's chip of it is cut to its row: the page scrolls down, never
// sideways, the About stays within its box and its lines, and a copy gives the whole of what was sent.
TEST_F(ProfileWindowTest, ALongWordInTheProfileStaysWithinThePageAndTheAboutCopiesAsSent) {
    // The first letters serve as a marker: the search for oversized texts further down finds the
    // word by "HXw".
    const std::string word = "HXw" + std::string(10'000, 'w');
    const std::string abouts[] = {word, "Ships " + word + " and " + std::string(3'000, 'x') + " kernels.",
                                  "Ships\n" + word + "\nkernels."};
    for (const std::string& about : abouts) {
        // The address of the element minus the start of the array is its index, giving Linus0 to
        // Linus2. This works only while the loop variable is a reference into the array.
        const std::string name = "Linus" + std::to_string(&about - abouts);
        server.addAccount(name, "torvalds").profile =
            Profile{.about = about, .location = word, .interests = {word}};
        server.account(name)->profile->formerNames = std::vector<FormerName>{{word, 1'690'000'000'000}};
        auto window = open(ada, unicode::lowercased(name));
        ASSERT_TRUE(eventually([&] { return page(*window) == 0; }));
        auto* shown = window->findChild<WrappingLabel*>(QStringLiteral("aboutText"));
        ASSERT_NE(shown, nullptr);
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("profileScroll"));
        // One turn of the event loop lets pending layouts finish before anything is measured.
        QTest::qWait(1);
        // The content's own minimum width is checked besides the scroll bar's range, so neither
        // may ask for more than the visible width.
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect box = shown->parentWidget()->contentsRect();
        EXPECT_TRUE(box.contains(shown->geometry())) << "the About in its box";
        const auto* chip = window->findChild<InterestChip*>();
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->parentWidget()->contentsRect().contains(chip->geometry())) << "the chip in its row";
        EXPECT_EQ(testing::oversizedOnScreen(QStringLiteral("HXw")), std::vector<std::string>{});
        shown->selectAll();
        // Breaks made by wrapping belong to the display only. The copy holds the line breaks that
        // were sent and no others.
        EXPECT_EQ(shown->selection().toStdString(), about);
    }
}

// Editing the profile starts from what was saved, character for character: saving it unchanged
// changes nothing.
TEST_F(ProfileWindowTest, TheEditedAboutKeepsItsCharactersAsSaved) {
    // Characters an ordinary text edit would lose: Qt's plain text turns a no-break space into a
    // space and the line and paragraph separators into line feeds. The carriage return and the
    // invisible characters at the end must survive as well.
    const std::string about = "a\u00A0b\u2028c\u2029d\r\ne \u2060\uFEFF\u200B";
    server.account("Ada")->profile->about = about;
    EditProfileSheet sheet(ada->account(), ada->buddyList());
    ASSERT_TRUE(eventually([&] { return sheet.loaded(); }));
    EXPECT_EQ(sheet.form().about, about);
}

TEST_F(ProfileWindowTest, ARenameSaysTheNameTheSessionApplied) {
    // The profile is loaded before the sheet is made, so the sheet's fields can be checked
    // straight away.
    ada->buddyList().loadProfile("ada");
    ASSERT_TRUE(eventually([&] { return ada->buddyList().profiles().contains("ada"); }));
    QWidget host;
    // The host owns the sheet and deletes it at the end of the test.
    auto* sheet = new EditProfileSheet(ada->account(), ada->buddyList(), &host);
    auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("screenName"));
    auto* button = sheet->findChild<QPushButton*>(QStringLiteral("changeScreenName"));
    EXPECT_EQ(name->text(), QStringLiteral("Ada"));
    EXPECT_EQ(sheet->findChild<QLineEdit*>(QStringLiteral("interests"))->placeholderText(),
              QStringLiteral("BBSes, chiptunes, puzzle games"));
    EXPECT_FALSE(button->isEnabled());
    name->setText(QStringLiteral("Ada L"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(button->text(), QStringLiteral("Changing\u2026"));
    auto* message = sheet->findChild<QLabel*>(QStringLiteral("renameMessage"));
    // The host is never shown, so the message could never count as visible. Whether it is hidden
    // depends only on the sheet's own choice.
    ASSERT_TRUE(eventually([&] { return !message->isHidden(); }));
    EXPECT_EQ(message->text(), QStringLiteral("You're now Ada L."));
    EXPECT_EQ(ada->account().screenName(), "Ada L");

    // Taken: the server's words, in red.
    server.addAccount("Bea", "b");
    name->setText(QStringLiteral("Bea"));
    button->click();
    // The message has been on show since the first rename, so only its text can tell that the
    // second answer has come.
    ASSERT_TRUE(eventually([&] { return message->text() == QStringLiteral("That name is taken."); }));
}

TEST_F(ProfileWindowTest, PicturesLightAndDark) {
    Profile& grace = *server.account("Grace")->profile;
    grace.location = "Averyveryverylongunbrokenplacenamethatmustwrapsomewhere";
    grace.interests.push_back("Averyveryverylongunbrokeninterest");
    grace.iconPending = true;
    // The host account is given Grace's own name and number, so this picture shows the profile of
    // the host.
    ada->operators().setHost(HostAccount{.name = "Grace", .number = 1002});
    // The maker runs once for each look, so what it opens must already be on the server.
    testing::saveLightAndDark(
        [this]() -> std::unique_ptr<QWidget> {
            auto window = open(ada, "grace");
            // An expectation, not an assertion: a failed assertion returns without a value, which
            // a function that returns a widget can't do.
            EXPECT_TRUE(eventually([&] { return page(*window) == 0; }));
            return window;
        },
        QStringLiteral("profile-window"));
    testing::saveLightAndDark(
        [this]() -> std::unique_ptr<QWidget> {
            auto sheet = std::make_unique<EditProfileSheet>(ada->account(), ada->buddyList());
            EXPECT_TRUE(eventually([&] { return sheet->loaded(); }));
            // Six characters over the limit of 1024, so the picture shows the editor with an about
            // text that is too long.
            sheet->findChild<QPlainTextEdit*>(QStringLiteral("about"))->setPlainText(QString(1030, u'x'));
            return sheet;
        },
        QStringLiteral("edit-profile-sheet"));
    testing::saveLightAndDark([this]() -> std::unique_ptr<QWidget> { return open(ada, "nobody"); },
                              QStringLiteral("profile-window-none"));
    server.addAccount("Linus", "torvalds");
    testing::saveLightAndDark(
        [this]() -> std::unique_ptr<QWidget> {
            auto window = open(ada, "linus");
            EXPECT_TRUE(eventually([&] { return page(*window) == 0; }));
            return window;
        },
        QStringLiteral("profile-window-never-saved"));
}

} // namespace
} // namespace velmorin
