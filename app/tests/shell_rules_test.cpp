// The shell's rules that need no window: main window content, routing and sheets, the banners' texts,
// the tour's highlight, server pages, the menu print-out and start-up.
#include "app/frame/live_banner.hpp"
#include "app/frame/reconnecting_banner.hpp"
#include "app/frame/tour_card.hpp"
#include "app/screenshots/snapshots.hpp"
#include "app/shell/about_dialog.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/shell/menu_lines.hpp"
#include "app/shell/start_up_rules.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "clientkit/session/server_pages.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QApplication>
#include <QFontMetricsF>

namespace velmorin {
namespace {

// The sign-on form stays up until the state is signedOn, so connecting still shows it.
// Reconnecting maps to the buddy list, which keeps a member's window as it was while a lost
// connection is tried again.
TEST(MainWindowRules, ContentFollowsTheState) {
    EXPECT_EQ(MainWindowRules::contentFor(ChatClient::State::signedOff), MainWindowRules::Content::signOn);
    EXPECT_EQ(MainWindowRules::contentFor(ChatClient::State::connecting), MainWindowRules::Content::signOn);
    EXPECT_EQ(MainWindowRules::contentFor(ChatClient::State::signedOn), MainWindowRules::Content::buddyList);
    EXPECT_EQ(MainWindowRules::contentFor(ChatClient::State::reconnecting),
              MainWindowRules::Content::buddyList);
}

// Two things must both hold for an installer: the URL is a local file and its extension, in any
// case, is a known one. So "Retro.VELSKIN" on disk reaches the skin installer, while an https
// address ending in ".velskin" goes to sessionLink, which is also where a local "notes.txt" ends
// up.
TEST(MainWindowRules, OpenedURLsGoByTheirLowerCasedFileExtension) {
    const struct {
        QUrl url;
        MainWindowRules::Destination destination;
    } cases[] = {
        {QUrl::fromLocalFile("/tmp/Retro.VELSKIN"), MainWindowRules::Destination::skinInstaller},
        {QUrl::fromLocalFile("/tmp/beeps.velsounds"), MainWindowRules::Destination::soundPackInstaller},
        {QUrl("https://example.com/look.velskin"), MainWindowRules::Destination::sessionLink},
        {QUrl("velmorin://add/ada"), MainWindowRules::Destination::sessionLink},
        {QUrl::fromLocalFile("/tmp/notes.txt"), MainWindowRules::Destination::sessionLink},
    };
    for (const auto& c : cases) {
        // The URL is streamed after the check because all rows share this one line, and a failure
        // has to say which row it was.
        EXPECT_EQ(MainWindowRules::destinationOf(c.url), c.destination) << c.url.toString().toStdString();
    }
}

TEST(MainWindowRules, WindowCallbackValues) {
    EXPECT_EQ(MainWindowRules::lowerCased("AdA LoveLace"), "ada lovelace");
    // The identifier joins the account's id and the name with a slash. The id is written in upper
    // case without its braces, and the name keeps the case it was given in.
    EXPECT_EQ(
        MainWindowRules::outsideConversation(QUuid("{0f8fad5b-d9cb-469f-a165-70867728950e}"), "SmarterChild"),
        "0F8FAD5B-D9CB-469F-A165-70867728950E/SmarterChild");
}

// sheetFor is handed everything that waits and picks one: the trust prompt, then a buddy request,
// then the notice. Each check below takes away the winner of the one before, so a change of order
// fails here.
TEST(MainWindowRules, OneSheetAtATimeInOrderOfPrecedence) {
    // The answer callback does nothing, as the rule reads the prompt without answering it.
    const TrustPrompt prompt("chat.example:5190", "AB:CD", std::nullopt, [](bool) {});
    // Two requests wait so that the choice between them shows: the one at the front, number 42,
    // has to win over 43.
    const std::vector<BuddyRequest> requests{{.name = "bob", .number = 42}, {.name = "cy", .number = 43}};
    using Kind = MainWindowRules::Sheet::Kind;
    EXPECT_EQ(MainWindowRules::sheetFor(prompt, requests, "Notice").kind, Kind::trust);
    // The prompt's sheet is known by the prompt's own id, not by its host or fingerprint.
    EXPECT_EQ(MainWindowRules::sheetFor(prompt, {}, std::nullopt).identity,
              prompt.id.toString().toStdString());
    // Whole sheets are compared here, kind and identity together. A request's identity is its
    // number as decimal text.
    EXPECT_EQ(MainWindowRules::sheetFor(std::nullopt, requests, "Notice"),
              (MainWindowRules::Sheet{Kind::buddyRequest, "42"}));
    // A notice has no id or number, so its text serves as its identity.
    EXPECT_EQ(MainWindowRules::sheetFor(std::nullopt, {}, "Notice"),
              (MainWindowRules::Sheet{Kind::notice, "Notice"}));
    EXPECT_EQ(MainWindowRules::sheetFor(std::nullopt, {}, std::nullopt).kind, Kind::none);
}

// Rounding up keeps "0s" from showing while time is left: 5000 ms is exactly 5s, 5010 ms already
// reads 6s and 1 ms reads 1s. At zero or below there is nothing to count, and the text is the same
// as with no time at all.
TEST(ReconnectingBanner, CountdownRoundsWholeMillisecondsUp) {
    const struct {
        std::optional<qint64> inMs;
        const char* text;
    } cases[] = {
        {std::nullopt, "Reconnecting\u2026"},
        {200, "Trying again in 1s"},
        {5000, "Trying again in 5s"},
        {5010, "Trying again in 6s"},
        {30'000, "Trying again in 30s"},
        {1, "Trying again in 1s"},
        {0, "Reconnecting\u2026"},
        {-300, "Reconnecting\u2026"},
    };
    for (const auto& c : cases) {
        const auto left = c.inMs ? std::optional(std::chrono::milliseconds(*c.inMs)) : std::nullopt;
        // In a failure's output -1 stands for the row without a time; no row has -1 as its own
        // value.
        EXPECT_EQ(ReconnectingBanner::detail(left), QString::fromUtf8(c.text)) << c.inMs.value_or(-1);
    }
    // Without a reason the title falls back to a fixed word; a reason that is given stands
    // unchanged.
    EXPECT_EQ(ReconnectingBanner::title(std::nullopt), QString::fromUtf8("Reconnecting\u2026"));
    EXPECT_EQ(ReconnectingBanner::title("The server is restarting."), "The server is restarting.");
}

TEST(LiveBanner, TextsFollowTheActivity) {
    // The name looks like a markup tag on purpose: its angle brackets must come through as plain
    // characters, both in what was sent and in what is shown.
    const auto alert = [](Activity activity) { return LiveAlert::make("<Ada>", std::move(activity)); };
    // With a title alone the optional parts leave no trace: no " on " in the headline, no dash in
    // the detail, and nothing to watch since there is no URL.
    auto text = LiveBannerText::of(alert({.kind = "live", .title = "Speedrun"}));
    EXPECT_EQ(text.headline.sent(), "<Ada> is live");
    EXPECT_EQ(OutsideText::shownSentence(text.headline), "<Ada> is live");
    EXPECT_EQ(text.detail, "Speedrun");
    EXPECT_FALSE(text.watches);
    // Each optional field now adds its part: the source lengthens the headline, the detail follows
    // the title after a dash, and the URL makes the alert one to watch.
    text = LiveBannerText::of(alert({.kind = "live",
                                     .title = "Speedrun",
                                     .detail = "any%",
                                     .source = "Twitch",
                                     .url = "https://example.com/ada"}));
    EXPECT_EQ(text.headline.sent(), "<Ada> is live on Twitch");
    EXPECT_EQ(text.detail, QString::fromUtf8("Speedrun \u2014 any%"));
    EXPECT_TRUE(text.watches);
    // A long or turning name or source is cut on its own: " is live on " stands whole between them.
    testing::expectWordsKept(
        [](const std::string& value) {
            // The same value is used as name and as source, so the client's words are squeezed
            // from both sides at once.
            return LiveBannerText::of(LiveAlert::make(value, {.title = "t", .source = value})).headline;
        },
        {" is live on "});
    // A name's repeated spaces are its own.
    EXPECT_EQ(
        OutsideText::shownSentence(LiveBannerText::of(LiveAlert::make("A  da", {.title = "t"})).headline),
        "A  da is live");
    // A long or turning title ends before the dash, and the detail stands after it.
    for (const std::string& title : testing::sentenceBreakers()) {
        const QString detail = LiveBannerText::of(alert({.title = title, .detail = "any%"})).detail;
        // Only the first 40 characters go into the message, as some of these titles are very long.
        EXPECT_TRUE(detail.endsWith(QString::fromUtf8(" \u2014 any%"))) << detail.left(40).toStdString();
        // A direction change in the title has to be closed before the dash, or the detail after it
        // would be drawn turned as well.
        EXPECT_FALSE(testing::leavesDirectionOpen(detail));
    }

    // The three alerts share one name, so removal has to go by the alert's id. Taking out the
    // middle one also shows that the others keep their order.
    const auto first = alert({.title = "a"});
    const auto middle = alert({.title = "b"});
    const auto last = alert({.title = "c"});
    const auto kept = LiveBanner::without({first, middle, last}, middle.id);
    // This stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(kept.size(), 2U);
    EXPECT_EQ(kept[0].id, first.id);
    EXPECT_EQ(kept[1].id, last.id);
    EXPECT_EQ(LiveBanner::without(kept, middle.id).size(), 2U) << "an alert already gone changes nothing";
}

TEST(LiveBanner, DetailStopsAtTwoLines) {
    QFont font = QApplication::font();
    // The width below is measured with this same font, so the line breaks don't hang on which font
    // the machine has.
    font.setPixelSize(11);
    const QString detail =
        QString::fromUtf8("speedrunning Summit Climber \u2014 Summit Climber, any% glitchless");
    const QFontMetricsF metrics(font);
    // The width is that of the first two words and two pixels to spare. The next word, "Climber",
    // doesn't fit and has to start the second line.
    const qreal width = metrics.horizontalAdvance(QStringLiteral("speedrunning Summit")) + 2;

    const QStringList two = LiveBannerText::clamped(detail, font, width, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], "speedrunning Summit");
    // More text is left than the second line can hold, so that line is cut and ends in an
    // ellipsis.
    EXPECT_TRUE(two[1].endsWith(QChar(0x2026))) << two[1].toStdString();
    for (const QString& line : two) {
        // The ellipsis counts towards the width too: it has to replace characters, not be added
        // past the edge.
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    EXPECT_EQ(LiveBannerText::clamped(detail, font, width, 1).size(), 1);
    // The limit is a maximum: a short text gives one line and isn't filled up to two.
    EXPECT_EQ(LiveBannerText::clamped(QStringLiteral("Speedrun"), font, width, 2), QStringList{"Speedrun"});
    EXPECT_EQ(LiveBannerText::clamped(detail, font, 10'000, 2), QStringList{detail})
        << "no ellipsis when it fits";
}

// An entry is lit when its id equals the current step's. In addition "apps" is lit for a step of
// one app, such as "app:chess". The match doesn't go by the part after the colon: "app:rooms"
// leaves "rooms" dark, and with no current step "find" stays dark.
TEST(Tour, HighlightAndCounter) {
    const struct {
        std::string id;
        std::optional<std::string> current;
        bool lit;
    } cases[] = {
        {"rooms", "rooms", true},         {"apps", "rooms", false},       {"apps", "app:chess", true},
        {"app:chess", "app:chess", true}, {"app:go", "app:chess", false}, {"find", std::nullopt, false},
        {"apps", "apps", true},           {"rooms", "app:rooms", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TourRules::highlights(c.id, c.current), c.lit)
            << c.id << " for " << c.current.value_or("none");
    }
    // Steps are indexed from zero but counted from one for the member: index 0 of 5 reads "1 of
    // 5", and index 1 of 2 is the last.
    EXPECT_EQ(TourRules::counter(0, 5), "1 of 5");
    EXPECT_TRUE(TourRules::isLast(1, 2));
    EXPECT_FALSE(TourRules::isLast(0, 2));
}

// An app's step with a turning name that holds a mnemonic and a line break, and a 5,000-character game:
// in a narrow card, the title and the text keep within their lines, the card makes room for all of them,
// and the client's words show whole after the cut game; a copy gives what was sent.
TEST(Tour, AnAppStepWithHostileNamesKeepsItsCardAndWords) {
    // The card uses this member's controls, so the member is declared first and is destroyed after
    // the card.
    testing::Member ada;
    // The ampersand could be taken for a mnemonic, U+202E turns the text after it right to left,
    // and U+0085 is a line break.
    AppInfo app{.id = "c", .name = "Ch&ess \u202EClub\u0085nel", .url = "https://apps.example/"};
    app.games = std::vector<AppGame>{{.id = "g", .name = std::string(5000, 'G')}};
    // With a single app its own step is at index 2, the same position the card is given below
    // along with the total of 3.
    const TourStep step = TourStep::steps({app})[2];
    TourCard card((*ada).controls(), step, 2, 3);
    // The width is fixed before the card is shown and sized, so its height comes from text wrapped
    // at 260 pixels. Pending layout events are then run, since the checks below read real
    // geometry.
    card.setFixedWidth(260);
    card.show();
    card.adjustSize();
    QCoreApplication::processEvents();
    for (const char* name : {"tourTitle", "tourText"}) {
        SCOPED_TRACE(name);
        auto* label = card.findChild<SentenceLabel*>(name);
        ASSERT_NE(label, nullptr);
        const QString drawn = label->drawnText();
        EXPECT_FALSE(testing::leavesDirectionOpen(drawn)) << drawn.left(200).toStdString();
        // The upper bound shows that the 5,000 characters were cut, and the check after it that
        // the layout didn't squeeze the lines that remain.
        EXPECT_LE(label->height(), 4 * label->fontMetrics().lineSpacing());
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the card holds every line";
        EXPECT_LE(label->geometry().right(), card.width());
    }
    const auto* title = card.findChild<SentenceLabel*>("tourTitle");
    // The ampersand must be drawn as itself, not swallowed as a mnemonic. Only the part before
    // U+202E is compared with the drawn text; the whole name is compared with the sent text.
    EXPECT_TRUE(title->drawnText().startsWith(QStringLiteral("Ch&ess "))) << title->drawnText().toStdString();
    EXPECT_EQ(PlainByDefault::sentText(*title).text.toStdString(), app.name);
    const auto* text = card.findChild<SentenceLabel*>("tourText");
    // The ellipsis marks where the game's name was cut; the client's full stop and last sentence
    // come after it.
    EXPECT_TRUE(text->drawnText().endsWith(QStringLiteral("\u2026. Challenge a buddy from their name, too.")))
        << text->drawnText().toStdString();
    EXPECT_EQ(PlainByDefault::sentText(*text).text.toStdString(), step.text);
    testing::saveScreenshots(card, QStringLiteral("tour-card-hostile-app"));
}

TEST(ServerPages, HttpsOnTheHostAlone) {
    const struct {
        std::string host;
        std::optional<std::string> page;
    } cases[] = {
        {"chat.example", "https://chat.example/rules"},
        {"127.0.0.1", "https://127.0.0.1/rules"},
        {"[::1]", "https://[::1]/rules"},
        {"fe80::1", "https://[fe80::1]/rules"},
        {"", std::nullopt},
        {"bad host", std::nullopt},
        {"evil.example/x?", std::nullopt},
        {"user@chat.example", std::nullopt},
        {"chat.example:443", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto page = serverPage(c.host, "/rules");
        // Both sides are optional strings, so a refused host and a wrong page are caught by the
        // same check.
        EXPECT_EQ(page ? std::optional(page->toString().toStdString()) : std::nullopt, c.page) << c.host;
    }
}

// A single ampersand marks the next character and is dropped, a doubled one stands for one real
// ampersand, and one at the end has nothing to mark and stays.
TEST(MenuLines, MnemonicsAreStripped) {
    EXPECT_EQ(MenuLines::withoutMnemonic("&Quit Velmorin"), "Quit Velmorin");
    EXPECT_EQ(MenuLines::withoutMnemonic("Allow && Add Back"), "Allow & Add Back");
    EXPECT_EQ(MenuLines::withoutMnemonic("Trailing&"), "Trailing&");
}

// An empty version is what means not signed on; there is no separate flag.
TEST(About, CreditsNameTheServerVersion) {
    EXPECT_EQ(AboutDialog::credits(""), "Buddies, rooms and instant messages.\n\nNot signed on");
    EXPECT_EQ(AboutDialog::credits("velmorind 2.1"),
              "Buddies, rooms and instant messages.\n\nConnected to velmorind 2.1");
}

TEST(StartUp, SoundsOnUnlessStoredOff) {
    // The store starts empty, so the first check sees the default for a missing value.
    auto defaults = UserDefaults::inMemory();
    EXPECT_TRUE(StartUpRules::soundsEnabled(*defaults));
    defaults->set("sounds.on", false);
    EXPECT_FALSE(StartUpRules::soundsEnabled(*defaults));
    // This replaces the stored false with a text. Only a stored boolean turns sounds off, so "no"
    // counts as nothing stored and they are on again.
    defaults->set("sounds.on", "no");
    EXPECT_TRUE(StartUpRules::soundsEnabled(*defaults));
}

TEST(StartUp, CommandLine) {
    using Args = std::vector<std::string>;
    // The option stands last with no directory after it, which counts as not asked for. When it is
    // given twice, as in the next check, the first directory wins.
    EXPECT_EQ(Snapshots::requestedDirectory(Args{"velmorin", "--snapshots"}), std::nullopt);
    EXPECT_EQ(Snapshots::requestedDirectory(Args{"velmorin", "--snapshots", "/tmp/s", "--snapshots", "/x"}),
              "/tmp/s");
    EXPECT_TRUE(StartUpRules::printsMenus(Args{"velmorin", "--print-menus"}));
    // The option is matched as a whole word, so a form with "=1" isn't taken for it.
    EXPECT_FALSE(StartUpRules::printsMenus(Args{"velmorin", "--print-menus=1"}));
    // Options and their values have to be left out, or "/tmp/s" and "/tmp/Other.velskin" would be
    // opened as items. "--print-menus" takes no value, so the path after it is kept.
    const auto items = StartUpRules::openedItems(
        Args{"velmorin", "--snapshots", "/tmp/s", "velmorin://add/ada", "--print-menus", "/tmp/Retro.velskin",
             "--skin", "/tmp/Other.velskin", "--colorway", "/tmp/colorway"});
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0], "velmorin://add/ada");
    // A plain path is turned into a file URL, while the link above stays as typed.
    EXPECT_EQ(items[1], "file:///tmp/Retro.velskin");
    // After "--" every argument is an item, one that looks like an option too.
    const auto after = StartUpRules::openedItems(Args{"velmorin", "--dark", "--", "--odd.velskin", "--"});
    ASSERT_EQ(after.size(), 2U);
    // Only the end is compared, as the relative name is made into a full path.
    EXPECT_TRUE(after[0].endsWith(QStringLiteral("/--odd.velskin"))) << after[0].toStdString();
    EXPECT_TRUE(after[1].endsWith(QStringLiteral("/--"))) << after[1].toStdString();
    EXPECT_NE(StartUpRules::startLine("Debian GNU/Linux 12").find(" started on Debian GNU/Linux 12"),
              std::string::npos);
}

} // namespace
} // namespace velmorin
