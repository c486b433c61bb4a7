// The White Pages and Random Chat, the member rows and the interests sheet: their rules as tables,
// then the windows on a real session against the loopback server.
#include "app/people/find_people_rules.hpp"
#include "app/people/find_people_window.hpp"
#include "app/people/interests_rules.hpp"
#include "app/people/interests_sheet.hpp"
#include "app/people/member_row.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/people/people_test_support.hpp"
#include "app/widgets/controls/country_picker.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/two_way_wait.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

#include <set>

namespace velmorin {
namespace {

using testing::eventually;
using testing::Member;
using Opened = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Members are online, with a fixed avatar and no country or newcomer flag; tests that need
// something else set the fields afterwards.
MemberSummary memberOf(const std::string& name, int64_t number, std::vector<std::string> interests = {},
                       std::string location = {}) {
    return MemberSummary{.name = name,
                         .number = number,
                         .avatar = "\U0001F642",
                         .status = Status::online,
                         .location = std::move(location),
                         .interests = std::move(interests)};
}

// A found member's name is outside text on a line, wrapped onto at most two: a 10,000-character name
// can't make its row huge, nor a paragraph separator break a short one.
TEST(FindPeopleRulesTest, ARowsNameTakesAtMostTwoLines) {
    // The first name is short but holds U+2029 and U+0085, which both end a line in Unicode text;
    // the second is one unbroken word of 10,007 characters.
    for (const std::string& name :
         {std::string("Gr\u2029ace\u0085x"), "Hedy" + std::string(10000, 'H') + "END"}) {
        // The rectangle is given with no height: the width goes in, and the row's height comes out
        // of the layout.
        const MemberRowLayout layout =
            MemberRowLayout::of(memberOf(name, 1003, {"tea"}, "Oslo"), QRectF(0, 0, 400, 0));
        EXPECT_LE(layout.name.right(), 400);
        EXPECT_LT(layout.height, 120) << name.substr(0, 10);
    }
    // The short name with its separator serves as the measure of one line, so a break at U+2029
    // would upset the ratios below.
    const double one = MemberRowLayout::of(memberOf("Gr\u2029ace", 1), QRectF(0, 0, 400, 0)).name.height();
    const double two =
        MemberRowLayout::of(memberOf(std::string(10000, 'H'), 1), QRectF(0, 0, 400, 0)).name.height();
    // Comparing with the one-line height keeps the test free of font sizes: if one line is 16
    // high, anything above 24 and below 40 counts as two lines.
    EXPECT_GT(two, 1.5 * one);
    EXPECT_LT(two, 2.5 * one);
}

TEST(FindPeopleRulesTest, DotsLinesAndPanels) {
    using Dot = FindPeopleRules::Dot;
    EXPECT_EQ(FindPeopleRules::dot(Status::away), Dot::orange);
    EXPECT_EQ(FindPeopleRules::dot(Status::offline), Dot::grey);
    // Idle shares its dot with online; away is the state that gets orange.
    EXPECT_EQ(FindPeopleRules::dot(Status::idle), Dot::green);
    EXPECT_EQ(FindPeopleRules::dot(Status::online), Dot::green);

    // The dot between the parts appears just when both are there, and six interests are cut to the
    // first four. In outside text U+202E turns into a visible arrow and U+2029 into a space. The
    // Hebrew place is wrapped in U+2068 and U+2069, so its direction stays inside it and "tea"
    // keeps its place after the dot.
    for (const auto& [member, line] : std::vector<std::pair<MemberSummary, std::string>>{
             {memberOf("A", 1), ""},
             {memberOf("A", 1, {}, "Oslo"), "Oslo"},
             {memberOf("A", 1, {"a", "b"}), "a, b"},
             {memberOf("A", 1, {"a", "b", "c", "d", "e", "f"}, "Oslo"), "Oslo \u00B7 a, b, c, d"},
             // A direction control or a break in a piece can't turn or break the app's "·" and the rest.
             {memberOf("A", 1, {"Math\u202Etics", "tea"}, "Lon\u202Edon\u2029x"),
              "Lon\u21C4don x \u00B7 Math\u21C4tics, tea"},
             {memberOf("A", 1, {"tea"}, "\u05D0\u05D1"), "\u2068\u05D0\u05D1\u2069 \u00B7 tea"},
         }) {
        EXPECT_EQ(FindPeopleRules::secondLine(member), line);
    }

    using Panel = FindPeopleRules::Panel;
    struct Case {
        FindPeopleRules::Results results;
        Panel panel;
    };
    // An error comes first. An empty list before the first search still shows the list, since
    // nothing is known yet. After a search, an empty result says "nobody found" if a text, a
    // country or online-only narrowed it, and "nobody listed" if nothing did.
    for (const Case& test : std::vector<Case>{
             {{.error = true, .searched = true}, Panel::cantSearch},
             {{.searched = false, .empty = true}, Panel::list},
             {{.searched = true, .empty = true}, Panel::nobodyListed},
             {{.searched = true, .empty = true, .searchedFor = "tea"}, Panel::nobodyFound},
             {{.searched = true, .empty = true, .country = "AT"}, Panel::nobodyFound},
             {{.searched = true, .empty = true, .onlineOnly = true}, Panel::nobodyFound},
             {{.searched = true, .empty = false, .searchedFor = "tea"}, Panel::list},
         }) {
        EXPECT_EQ(FindPeopleRules::panel(test.results), test.panel);
    }
    EXPECT_EQ(FindPeopleRules::moreNote(), "Showing the first 50. Try a more specific search.");
    EXPECT_EQ(FindPeopleRules::matched(memberOf("Linus", 7)), "Matched with \U0001F642 Linus!");
    // The hint needs an explicit no: a profile that leaves randomChat unset, or no profile at all,
    // is not taken as a refusal.
    Profile own;
    EXPECT_FALSE(FindPeopleRules::showsRandomChatHint(&own)) << "absent";
    own.randomChat = false;
    EXPECT_TRUE(FindPeopleRules::showsRandomChatHint(&own));
    EXPECT_FALSE(FindPeopleRules::showsRandomChatHint(nullptr));
}

TEST(InterestsRulesTest, ChoosingAndAddingOwn) {
    // The first list keeps its order, and the second adds what is missing by exact comparison: "b"
    // is dropped as a repeat, while "A" stays beside "a".
    EXPECT_EQ(InterestsRules::choices({"a", "b"}, {"c", "b", "A"}),
              (std::vector<std::string>{"a", "b", "c", "A"}));
    EXPECT_EQ(InterestsRules::toggle({"a", "b"}, "a"), (std::vector<std::string>{"b"}));
    const std::vector<std::string> ten{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    // Ten is the limit. Toggling an eleventh hands the list back unchanged, while taking one out
    // of a full list still works.
    EXPECT_EQ(InterestsRules::toggle(ten, "11"), ten);
    EXPECT_EQ(InterestsRules::toggle(ten, "3").size(), 9u);

    // The result is the whole new list with the typed text trimmed, or nothing when there is
    // nothing to add: a repeat in other letter case, a blank, or a full list.
    EXPECT_EQ(InterestsRules::addOwn({}, "  tea\t"), (std::vector<std::string>{"tea"}));
    EXPECT_EQ(InterestsRules::addOwn({"Tea"}, "tEA"), std::nullopt);
    EXPECT_EQ(InterestsRules::addOwn({}, " \t"), std::nullopt);
    EXPECT_EQ(InterestsRules::addOwn(ten, "11"), std::nullopt);
    // "Add" is grey, with a reason, exactly where it would add nothing, and each reason is its own.
    const std::vector<std::pair<std::vector<std::string>, std::string>> adds{
        {{}, "  tea\t"}, {{"Tea"}, "tEA"}, {{}, " \t"}, {ten, "11"}, {{"Tea"}, "synths"}};
    std::set<std::string_view> reasons;
    for (const auto& [chosen, typed] : adds) {
        const auto why = InterestsRules::addNotYet(chosen, typed);
        // The reason and the adding are separate functions, so their agreement is checked for each
        // pair; a difference would leave a live button that does nothing, or a grey one that could
        // have added.
        EXPECT_EQ(why.has_value(), !InterestsRules::addOwn(chosen, typed).has_value()) << typed;
        if (why) {
            reasons.insert(*why);
        }
    }
    // Three of the five pairs are refused: the repeat, the blank and the full list. A set of three
    // shows that no two share their wording.
    EXPECT_EQ(reasons.size(), 3u);
    // One flag on screen is four code points and 14 bytes of UTF-8, so forty of them make 560
    // bytes.
    const std::string flag = "\U0001F3F3\uFE0F\u200D\U0001F308";
    std::string forty;
    for (int i = 0; i < 40; ++i) {
        forty += flag;
    }
    const auto cut = InterestsRules::addOwn({}, forty);
    ASSERT_TRUE(cut);
    // The limit counts whole characters as seen: 32 flags stay, which is 448 bytes. Counting bytes
    // or code points instead would keep far fewer flags and could cut one in the middle.
    EXPECT_EQ(cut->front(), unicode::graphemePrefix(forty, 32));
}

TEST(InterestsRulesTest, MergingAndRanking) {
    const std::vector<std::string> chosen{"Tea", "synths"};
    // True means the name is left out of the results.
    auto noHost = [](const std::string& name) { return name == "Velmorin"; };
    // Of the five found, "me" goes as the member's own name in other letter case, "Velmorin"
    // through the predicate and "nobody" for sharing no interest. That leaves zed and Ada with one
    // shared interest each.
    const auto first = InterestsRules::merge({},
                                             {memberOf("zed", 1, {"tea"}), memberOf("Ada", 2, {"TEA"}),
                                              memberOf("me", 3, {"tea"}), memberOf("Velmorin", 4, {"tea"}),
                                              memberOf("nobody", 5, {"golf"})},
                                             chosen, "Me", noHost);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].name, "Ada") << "ties by lower-cased name";
    EXPECT_EQ(first[1].name, "zed");
    // Found again by the second interest: listed once, now ahead with two shared interests.
    const auto second = InterestsRules::merge(
        first, {memberOf("zed", 1, {"tea", "Synths"}), memberOf("émile", 6, {"synths"})}, chosen, "Me",
        noHost);
    // The newer record of zed has to replace the older one: the first listed just tea, the second
    // tea and Synths. Were the old one kept, zed would share one interest and stay behind Ada.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].name, "zed");
    EXPECT_EQ(second[1].name, "Ada");
    EXPECT_EQ(second[2].name, "émile") << "code-point order puts é after a";
    EXPECT_EQ(InterestsRules::shared(second[0], chosen), 2u);
    // The line follows the member's own order and spelling, not those of the chosen list, and
    // leaves out golf.
    EXPECT_EQ(InterestsRules::matching(memberOf("x", 9, {"golf", "Synths", "TEA"}), chosen), "Synths, TEA");
}

class FindPeopleTest : public testing::TwoMembersTest {
protected:
    // The base class goes first, as it provides the server and the accounts changed here. The
    // tests count on this data: tea is shared by Grace and Linus, COBOL is Grace's and kernels
    // Linus's, Grace has a country and Linus has none, and Ada has said no to Random Chat while
    // Grace has said yes.
    void SetUp() override {
        TwoMembersTest::SetUp();
        server.account("Ada")->profile = Profile{.interests = {"engines"}};
        server.account("Ada")->profile->randomChat = false;
        server.account("Grace")->profile = Profile{.location = "Arlington", .interests = {"COBOL", "tea"}};
        server.account("Grace")->profile->randomChat = true;
        server.account("Grace")->profile->country = "US";
        server.addAccount("Linus", "l").profile =
            Profile{.location = "Helsinki", .interests = {"kernels", "tea"}};
    }

    // The window's requests to open something are noted in the fixture instead of being carried
    // out. The callback holds the fixture, so the window must not outlive the test.
    std::unique_ptr<FindPeopleWindow> open(const std::string& query) {
        auto window = std::make_unique<FindPeopleWindow>(
            SessionModels::findPeopleWindow(*ada),
            [this](const std::string& kind, const std::optional<std::string>& value, WindowOpening) {
                opened.emplace_back(kind, value);
            },
            query);
        window->resize(470, 560);
        window->show();
        return window;
    }

    // An empty string stands for a hidden panel, so a title left from an earlier search can't be
    // taken for one on screen.
    static QString panelTitle(const FindPeopleWindow& window) {
        const auto* panel = window.findChild<EmptyState*>(QStringLiteral("resultsPanel"));
        return panel->isVisible() ? panel->title() : QString();
    }

    // The requests gather in the order they came, as kind and value, so a test can compare the
    // whole sequence and notice an extra one.
    Opened opened;
};

TEST_F(FindPeopleTest, SearchesOnShowAndOnEachFilterChange) {
    auto window = open("tea");
    ASSERT_TRUE(eventually([&] { return window->results().members().size() == 2; }));
    const auto sent = server.receivedOf<client::SearchMembers>();
    // Showing the window sends exactly one search, and a filter that isn't set travels as absent,
    // not as an empty country.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "tea");
    EXPECT_EQ(sent[0].onlineOnly, false);
    EXPECT_EQ(sent[0].country, std::nullopt);
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("randomChatHint"))->isVisible())
        << "Ada's profile says no";

    // Changing the picker is enough to search again. Linus has no country, so Grace alone is left.
    window->findChild<CountryPicker*>(QStringLiteral("country"))->setSelection("US");
    ASSERT_TRUE(eventually([&] { return window->results().members().size() == 1; }));
    EXPECT_EQ(server.receivedOf<client::SearchMembers>().back().country, "US");
    window->findChild<QCheckBox*>(QStringLiteral("onlineOnly"))->setChecked(true);
    // The third request having arrived doesn't mean it was answered, and the earlier result
    // already held one member. The wait for the search to end makes sure the next check looks at
    // the new answer.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SearchMembers>().size() == 3; }));
    ASSERT_TRUE(eventually([&] { return !window->searching(); }));
    EXPECT_EQ(window->results().members().at(0).name, "Grace");

    auto* query = window->findChild<QLineEdit*>(QStringLiteral("query"));
    query->setText("nothing matches this");
    QTest::keyClick(query, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return panelTitle(*window) == QStringLiteral("Nobody Found"); }));

    // Double click and the context menu's Get Info open the same profile.
    window->findChild<CountryPicker*>(QStringLiteral("country"))->setSelection("");
    // The country is cleared but online-only is still ticked, so "tea" finds Grace and not Linus,
    // who has no connection here.
    query->setText("tea");
    QTest::keyClick(query, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return window->results().members().size() == 1 && !window->searching(); }));
    QListView& list = window->list();
    emit list.doubleClicked(list.model()->index(0, 0));
    // With no other account known under the name, the profile is asked for by the lower-cased name
    // and not by number.
    EXPECT_EQ(opened, (Opened{{"profile", "grace"}}));
}

// A result is an account: where the name led to another one (an earlier message under it from
// #9999), the menu's Get Info opens the result's own number and Send Message turns the name's
// conversation to it, saying so.
TEST_F(FindPeopleTest, TheMenuOpensTheResultsAccountWhereverTheNameLedBefore) {
    const int64_t linus = server.account("Linus")->number;
    // The message comes under Linus's name but from number 9999, so the buddy list ties the name
    // to an account other than the one the search will find.
    server.send("Ada", server::Im{.from = "Linus", .text = "it's me", .id = "x1", .fromNumber = 9999});
    // The name must lead elsewhere before the window opens, or the menu would have no conflict to
    // settle.
    ASSERT_TRUE(eventually([&] { return ada->buddyList().number("linus") == 9999; }));
    auto window = open("kernels");
    ASSERT_TRUE(eventually([&] { return window->results().members().size() == 1 && !window->searching(); }));
    QListView& list = window->list();
    // Each call asks for the menu at the middle of the first row, as a right click would, and
    // triggers the entry by its text.
    const auto menuAction = [&](const QString& text) {
        emit list.customContextMenuRequested(list.visualRect(list.model()->index(0, 0)).center());
        auto* menu = window->findChild<QMenu*>(QStringLiteral("memberMenu"));
        EXPECT_NE(menu, nullptr);
        for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>{}) {
            if (action->text() == text) {
                action->trigger();
            }
        }
        // The menu is looked up by object name, so it is closed and events are run before the next
        // call; a leftover one could be found in its place.
        menu->close();
        QCoreApplication::processEvents();
    };
    menuAction(QStringLiteral("Get Info"));
    menuAction(QStringLiteral("Send Message"));
    // Get Info carries the account's number after a "#", because the name alone would lead to
    // 9999. Send Message goes by name, which works since the name has been turned to the right
    // account by then.
    EXPECT_EQ(opened, (Opened{{"profile", "#" + std::to_string(linus)}, {"im", "Linus"}}));
    EXPECT_EQ(ada->buddyList().number("linus"), linus);
    EXPECT_EQ(ada->conversations().linesOf("linus").back().kind, ChatLine::Kind::warning);
}

TEST_F(FindPeopleTest, OnlyTheNewestOfOverlappingSearchesShows) {
    auto window = open("");
    // The opening search has to be over first; it is the first of the three counted below.
    ASSERT_TRUE(eventually([&] { return !window->searching(); }));
    // While stalled, the server still records requests but leaves them unanswered, so the test can
    // send the answers itself in the order it wants.
    server.setStalled(true);
    // Remembering the count lets the loop below skip the opening search and gather the tags of the
    // two new ones.
    const std::size_t before = server.received().size();
    auto* query = window->findChild<QLineEdit*>(QStringLiteral("query"));
    query->setText("COBOL");
    window->search();
    query->setText("kernels");
    window->search();
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SearchMembers>().size() == 3; }));
    std::vector<int64_t> tags;
    for (std::size_t i = before; i < server.received().size(); ++i) {
        if (std::holds_alternative<client::SearchMembers>(server.received()[i].message)) {
            // An answer finds its request by this tag. They are gathered in order of arrival: the
            // first belongs to COBOL, the second to kernels.
            tags.push_back(*server.received()[i].tag);
        }
    }
    ASSERT_EQ(tags.size(), 2u);
    server.setStalled(false);
    // The newer answer first, then the older: the newer one stays.
    server.send("Ada", server::SearchResults{.list = {memberOf("Linus", 1003, {"kernels"})}}, tags[1]);
    // The newest answer ends the search even though the older one is still open.
    ASSERT_TRUE(eventually([&] { return !window->searching(); }));
    server.send("Ada", server::SearchResults{.list = {memberOf("Grace", 1002, {"COBOL"})}, .more = true},
                tags[0]);
    // Nothing should change now, so there is no condition to wait for; the pause gives the late
    // answer time to arrive and do its harm.
    QTest::qWait(200);
    ASSERT_EQ(window->results().members().size(), 1u);
    EXPECT_EQ(window->results().members()[0].name, "Linus");
    // The late answer carried the "more" flag, so a visible note would show that part of it had
    // been taken over.
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("moreNote"))->isVisible());

    // Still searching until the newest answer comes, whatever came before it.
    server.setStalled(true);
    window->search();
    window->search();
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SearchMembers>().size() == 5; }));
    // The two searches are the last messages the server received, so the older is the last but
    // one.
    const int64_t older = *server.received()[server.received().size() - 2].tag;
    // An error for an outdated search must be dropped like an outdated answer, or the window would
    // stop waiting while the newest is still on its way.
    server.send("Ada", server::Error{.message = "Slow down."}, older);
    QTest::qWait(200);
    EXPECT_TRUE(window->searching());
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("search"))->text(),
              QStringLiteral("Searching\u2026"));
}

// The member types a query as the window opens and minimizes it; brought back, it shows what they
// typed and has asked the server nothing more. Return then searches for it.
TEST_F(FindPeopleTest, RestoringTheWindowKeepsTheTypedQuery) {
    auto window = open("");
    // Typed keys need an active window; nothing is clicked here, so this also relies on the query
    // field having the focus from the start.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* query = window->findChild<QLineEdit*>(QStringLiteral("query"));
    testing::typeInto(*window, QStringLiteral("kernels"));
    ASSERT_EQ(query->text(), QStringLiteral("kernels"));
    // The opening search finishes after the typing, so its answer has had the chance to disturb
    // the field before the window is minimized.
    ASSERT_TRUE(eventually([&] { return !window->searching(); }));

    window->showMinimized();
    QCoreApplication::processEvents();
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Settling comes before the counts, since a request still on its way to the server would
    // otherwise go unnoticed.
    testing::settle(*ada, server);
    EXPECT_EQ(query->text(), QStringLiteral("kernels"));
    // The one search and the one profile request both date from the opening; showing the window
    // again must repeat neither, and typing alone sends nothing.
    EXPECT_EQ(server.receivedOf<client::SearchMembers>().size(), 1u);
    EXPECT_EQ(server.receivedOf<client::GetProfile>().size(), 1u);

    testing::pressKey(*window, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SearchMembers>().size() == 2; }));
    EXPECT_EQ(server.receivedOf<client::SearchMembers>().back().text, "kernels");
}

// At the size it opens, in the standard face, the search row's controls stand side by side; at the
// window's least width, or in a face too large for one row, the toggle and the button go under the
// field instead of cutting its prompt.
TEST_F(FindPeopleTest, TheSearchRowFitsAtTheLeastWidth) {
    // Zero stands for the standard face left as it is. Each pass opens its own window, so no size
    // or font carries over.
    for (const int points : {0, 15, 20}) {
        SCOPED_TRACE(points);
        auto window = open("");
        if (points > 0) {
            QFont face = window->font();
            face.setPointSize(points);
            window->setFont(face);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const auto* query = window->findChild<QLineEdit*>(QStringLiteral("query"));
        const auto* search = window->findChild<QPushButton*>(QStringLiteral("search"));
        const auto placed = [&](const QWidget* widget) {
            // Both rectangles are mapped to the window, which makes them comparable even if the
            // widgets have different parents.
            return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
        };
        // Qt posts its layout requests as events. They are delivered here so that the positions
        // read below are the final ones for this face.
        QCoreApplication::sendPostedEvents();
        if (points == 0) {
            // A button that starts above the field's lower edge shares its row; a stacked one
            // would start below it.
            EXPECT_LT(placed(search).top(), placed(query).bottom()) << "side by side at the size it opens";
        }
        // The least size is read after the font is set, because a larger face may raise it.
        window->resize(window->minimumSize());
        QCoreApplication::sendPostedEvents();
        EXPECT_GE(window->minimumWidth(), 420);
        // The field draws its placeholder inside its frame and two pixels of margin on each side.
        const int room =
            query->width() - 2 * query->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 2 * 2;
        // elidedText returns the text unchanged when it fits, so equality means that nothing of
        // the prompt is cut.
        EXPECT_EQ(query->fontMetrics().elidedText(query->placeholderText(), Qt::ElideRight, room),
                  query->placeholderText());
        EXPECT_LE(placed(search).right(), window->width() - 10);
        EXPECT_FALSE(placed(query).intersects(placed(search)));
        // Stacking is demanded for the largest face alone. At the other sizes either arrangement
        // will do, as long as the two don't overlap and the prompt fits.
        if (points == 20) {
            EXPECT_GE(placed(search).top(), placed(query).bottom()) << "a face this large stacks the row";
        }
    }
}

TEST_F(FindPeopleTest, RandomChatOpensTheConversationWithItsGreeting) {
    auto window = open("");
    // A field of blanks counts as no interest: the request below must carry none, not two spaces.
    window->findChild<QLineEdit*>(QStringLiteral("interest"))->setText("  ");
    window->findChild<QPushButton*>(QStringLiteral("findSomeone"))->click();
    // This is read straight after the click, before any answer can have been handled, so the
    // button has to change at once.
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("findSomeone"))->text(),
              QStringLiteral("Looking\u2026"));
    ASSERT_TRUE(eventually([&] { return !opened.empty(); }));
    // The conversation is opened under the lower-cased name, while the message and the greeting
    // show the name as Grace writes it.
    EXPECT_EQ(opened.back(), (std::pair<std::string, std::optional<std::string>>{"im", "grace"}));
    EXPECT_EQ(server.receivedOf<client::RandomPartner>().back().interest, std::nullopt);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("matchMessage"))->text(),
              QStringLiteral("Matched with \U0001F642 Grace!"));
    const auto lines = ada.linesWith("grace");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "Random Chat matched you with Grace. Their interests: COBOL, tea. Say hi!");

    // No account lists golf, so this covers the answer without a partner: its text takes the place
    // of the match shown before.
    window->findChild<QLineEdit*>(QStringLiteral("interest"))->setText("golf");
    window->findChild<QPushButton*>(QStringLiteral("findSomeone"))->click();
    ASSERT_TRUE(eventually([&] {
        return window->findChild<QLabel*>(QStringLiteral("matchMessage"))
            ->text()
            .startsWith("Nobody's around");
    }));
}

TEST_F(FindPeopleTest, TheInterestsSheetShowsMatchesAndSavesTheChoice) {
    ada->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    // Six fans join Grace and Linus, which makes eight people who share tea. Fan5 also has
    // kernels, like Linus, and Fan0 alone is a newcomer.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Fan" + std::to_string(i);
        server.addAccount(name, "x").profile = Profile{.interests = {"tea"}};
        // Present without a connection of their own, so that online-only searches find them.
        server.account(name)->answers = [](const std::string&) { return std::string(); };
        server.account(name)->profile->newMember = i == 0;
        if (i == 5) {
            server.account(name)->profile->interests.push_back("kernels");
        }
    }
    server.account("Linus")->answers = [](const std::string&) { return std::string(); };
    // The parent is declared before the sheet, so the sheet is destroyed first. The other way
    // round, the parent would delete a child that lives on the stack.
    QWidget host;
    InterestsSheet sheet(ada->buddyList(), ada->account(), ada->operators(), {"tea", "kernels"}, &host);
    // With nothing chosen yet there is nothing to save.
    EXPECT_FALSE(sheet.findChild<QPushButton*>(QStringLiteral("done"))->isEnabled());
    sheet.toggle("tea");
    ASSERT_TRUE(eventually([&] { return sheet.people().size() == 8; }));
    sheet.toggle("kernels");
    // The second interest finds Fan5 and Linus again, so the count must stay at eight. As it was
    // eight already, the wait also asks for the new order, which shows that the second answer has
    // been merged.
    ASSERT_TRUE(eventually([&] { return sheet.people().size() == 8 && sheet.people()[0].name == "Fan5"; }));
    EXPECT_EQ(sheet.people()[1].name, "Linus") << "two shared interests each, then by name";
    int rows = 0;
    for (const QWidget* row : sheet.findChildren<QWidget*>()) {
        // The sheet is never shown in this test, so isVisible would be false for every row;
        // isHidden tells whether the row itself was put away.
        rows += row->objectName().startsWith("person") && !row->isHidden();
    }
    // Eight people are found, but five rows are shown.
    EXPECT_EQ(rows, 5);
    auto* add = sheet.findChild<QWidget*>(QStringLiteral("person1003"))
                    ->findChild<QPushButton*>(QStringLiteral("add"));
    add->click();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AddBuddy>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::AddBuddy>().back().name, "Linus");
    // The row is looked up afresh on each try, because a pointer kept from before the click would
    // dangle if the sheet rebuilt its rows.
    ASSERT_TRUE(eventually([&] {
        const QWidget* row = sheet.findChild<QWidget*>(QStringLiteral("person1003"));
        return row != nullptr &&
               row->findChild<QPushButton*>(QStringLiteral("add"))->text() == QStringLiteral("Added");
    }));

    sheet.findChild<QLineEdit*>(QStringLiteral("own"))->setText(" Tea ");
    // Trimmed and compared without letter case, " Tea " repeats the chosen tea. The typed text
    // stays in the field so that the member can change it.
    sheet.addOwn();
    EXPECT_EQ(sheet.findChild<QLineEdit*>(QStringLiteral("own"))->text(), QStringLiteral(" Tea "))
        << "already chosen";
    sheet.findChild<QPushButton*>(QStringLiteral("done"))->click();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::SetProfile>().empty(); }));
    const client::SetProfile saved = server.receivedOf<client::SetProfile>().back();
    // The interests go out in the order they were chosen. The fields that this sheet doesn't edit
    // are left absent, so the request says nothing about them.
    EXPECT_EQ(saved.interests, (std::vector<std::string>{"tea", "kernels"}));
    EXPECT_EQ(saved.about, std::nullopt);
    EXPECT_EQ(saved.searchable, std::nullopt);
    EXPECT_EQ(saved.country, std::nullopt);
    // The tag belongs to the received entry and not to the message, so the entry is searched for
    // from the back. The wait above makes sure that there is one.
    const auto& last =
        *std::find_if(server.received().rbegin(), server.received().rend(), [](const auto& entry) {
            return std::holds_alternative<client::SetProfile>(entry.message);
        });
    EXPECT_EQ(last.tag, std::nullopt) << "no answer is awaited";
}

// Return in "Something else" adds the interest and leaves the sheet open for more; only Done saves.
TEST_F(FindPeopleTest, ReturnInTheInterestsFieldAddsAndKeepsTheSheetOpen) {
    QWidget host;
    host.show();
    // The sheet belongs to its parent, which deletes it at the end of the test if it still exists
    // then.
    auto* sheet = new InterestsSheet(ada->buddyList(), ada->account(), ada->operators(), {"tea"}, &host);
    sheet->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    auto* own = sheet->findChild<QLineEdit*>(QStringLiteral("own"));
    QTest::mouseClick(own, Qt::LeftButton);
    // Qt tells the main Return key from the keypad's Enter, and in a dialog both can press the
    // default button, so both are tried.
    for (const auto& [typed, key] :
         std::vector<std::pair<QString, Qt::Key>>{{"synths", Qt::Key_Return}, {"chiptunes", Qt::Key_Enter}}) {
        testing::typeInto(*sheet, typed);
        testing::pressKey(*sheet, key);
        EXPECT_TRUE(sheet->isVisible()) << typed.toStdString();
        EXPECT_EQ(own->text(), QString()) << typed.toStdString();
    }
    // The sheet was offered tea, but offering is not choosing: the list holds just what was typed,
    // in that order.
    EXPECT_EQ(sheet->chosen(), (std::vector<std::string>{"synths", "chiptunes"}));
    // Return in the empty field adds nothing and does not save either.
    testing::pressKey(*sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    // An absent request proves something only once the traffic has settled, so this comes before
    // the check that nothing was saved.
    testing::settle(*ada, server);
    EXPECT_TRUE(server.receivedOf<client::SetProfile>().empty());
    sheet->findChild<QPushButton*>(QStringLiteral("done"))->click();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::SetProfile>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::SetProfile>().back().interests, sheet->chosen());
}

// Many chips wrap into rows, and a long name in the people found wraps, instead of widening the sheet.
TEST_F(FindPeopleTest, TheInterestsSheetKeepsItsWidth) {
    // The name has no space to break at, so wrapping must be able to split inside a word.
    const std::string longName = "Averyveryverylongunbrokenscreennamethatmustwrap";
    server.addAccount(longName, "x").profile =
        Profile{.interests = {"chiptunes", "Averyveryverylongunbrokeninterest"}};
    server.account(longName)->answers = [](const std::string&) { return std::string(); };
    // Rows are named after the account's number, which is taken from the server instead of being
    // written out here.
    const QString row = QStringLiteral("person%1").arg(server.account(longName)->number);
    InterestsSheet sheet(
        ada->buddyList(), ada->account(), ada->operators(),
        {"Frag Arena 2", "chiptunes", "anime", "skating", "pixel art", "BBSes", "demoscene", "synths"});
    sheet.show();
    EXPECT_EQ(sheet.width(), 400);
    const QWidget* chips = sheet.findChild<QWidget*>(QStringLiteral("interestChips"));
    // Chips in one row share their top edge, so the number of different values is the number of
    // rows.
    std::set<int> rows;
    for (const QAbstractButton* chip : chips->findChildren<QAbstractButton*>()) {
        rows.insert(chip->y());
        EXPECT_LE(chip->geometry().right(), chips->width()) << chip->text().toStdString();
    }
    EXPECT_GE(rows.size(), 2U);

    // Chiptunes is listed by the long-named account alone, so this brings exactly the row whose
    // width matters.
    sheet.toggle("chiptunes");
    ASSERT_TRUE(eventually([&] { return sheet.findChild<QWidget*>(row) != nullptr; }));
    const QWidget* add = sheet.findChild<QWidget*>(row)->findChild<QPushButton*>(QStringLiteral("add"));
    // Once the new row is laid out.
    EXPECT_TRUE(eventually([&] { return add->isVisible() && add->x() > 0; }));
    // If the new row pushes the sheet wider, that may happen a moment later, so pending events run
    // before the width is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.width(), 400);
    // The button's right edge is mapped to the sheet, where 400 less the margin of 20 gives 380.
    EXPECT_LE(add->mapTo(&sheet, QPoint(add->width(), 0)).x(), 380) << "inside the 20-point margin";
}

TEST_F(FindPeopleTest, PicturesLightAndDark) {
    MemberSummary longName =
        memberOf("Averyveryverylongunbrokenscreennamethatmustwrap", 1010, {"tea", "COBOL"}, "Oslo");
    longName.newMember = true;
    longName.country = "NO";
    // Five interests show the cut to four, while Linus below has neither place nor interests and
    // so an empty second line.
    MemberSummary away = memberOf("Grace", 1002, {"a", "b", "c", "d", "e"}, "Arlington");
    away.status = Status::away;
    away.country = "US";
    MemberSummary gone = memberOf("Linus", 1003);
    gone.status = Status::offline;
    // These members are handed straight to the window, so the picture doesn't depend on what a
    // search would find.
    const std::vector<MemberSummary> preview{longName, away, gone};
    testing::saveLightAndDark(
        [&]() -> std::unique_ptr<QWidget> {
            auto window = std::make_unique<FindPeopleWindow>(
                SessionModels::findPeopleWindow(*ada),
                [](const std::string&, const std::optional<std::string>&, WindowOpening) {}, "", preview);
            window->resize(470, 560);
            return window;
        },
        QStringLiteral("find-people"));
    testing::saveLightAndDark(
        [&]() -> std::unique_ptr<QWidget> {
            auto window = open("no such thing at all");
            // The wait keeps the picture from catching the window in mid-search. It is an EXPECT
            // because ASSERT returns without a value, which a function that returns a widget can't
            // do.
            EXPECT_TRUE(eventually([&] { return !window->searching(); }));
            return window;
        },
        QStringLiteral("find-people-nobody"));
    testing::saveLightAndDark(
        [&]() -> std::unique_ptr<QWidget> {
            auto window = open("");
            window->resize(window->minimumSize());
            EXPECT_TRUE(eventually([&] { return !window->searching(); }));
            return window;
        },
        QStringLiteral("find-people-least"));
    server.addAccount("Averyveryverylongunbrokenscreennamethatmustwrap", "x").profile =
        Profile{.interests = {"tea", "Averyveryverylongunbrokeninterestname"}};
    // An account with an answering function counts as present without a connection, so the sheet's
    // online-only search can find it.
    server.account("Averyveryverylongunbrokenscreennamethatmustwrap")->answers = [](const std::string&) {
        return std::string();
    };
    testing::saveLightAndDark(
        [&]() -> std::unique_ptr<QWidget> {
            auto sheet = std::make_unique<InterestsSheet>(
                ada->buddyList(), ada->account(), ada->operators(),
                std::vector<std::string>{"tea", "kernels", "COBOL", "chiptunes", "puzzle games", "BBSes",
                                         "synths"});
            sheet->toggle("tea");
            // The two are Grace and the long-named account; Linus also lists tea but is not
            // present in this test.
            EXPECT_TRUE(eventually([&] { return sheet->people().size() == 2; }));
            return sheet;
        },
        QStringLiteral("interests-sheet"));
}

// A country code the client can't name is handed back as it came: the flag spot's tooltip draws it as
// its own characters.
TEST_F(FindPeopleTest, AFlagsTooltipShowsACodeItCannotNameAsItsOwnCharacters) {
    const std::string hostile = "<h1>ZZ</h1><img src=x width=900>";
    // The code is set on the server's account, so it takes the same way through the search as a
    // real one; the check on grace.country below shows that it arrives unchanged.
    server.account("Grace")->profile->country = hostile;
    auto window = open("COBOL");
    ASSERT_TRUE(eventually([&] { return window->results().members().size() == 1 && !window->searching(); }));
    auto* list = window->findChild<QListView*>(QStringLiteral("results"));
    ASSERT_NE(list, nullptr);
    const MemberSummary& grace = window->results().members().at(0);
    ASSERT_EQ(grace.country, hostile);
    // The flag's place comes from the same layout function, given the row's rectangle in the
    // list's viewport, so the hover follows the row if its layout changes.
    const QRectF flag = MemberRowLayout::of(grace, QRectF(list->visualRect(list->model()->index(0, 0)))).flag;
    const QLabel* tip = testing::hover(*list->viewport(), flag.center().toPoint());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QString::fromStdString(hostile));
    // The text alone isn't proof: a label returns its source even when it draws it as rich text.
    // This check shows that the tags appear as characters.
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*tip));
    // The tooltip belongs to the application and not to this window, so it is put away before
    // another test can find it.
    QToolTip::hideText();
}

} // namespace
} // namespace velmorin
