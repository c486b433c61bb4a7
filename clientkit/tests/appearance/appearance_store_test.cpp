// The appearance store over in-memory settings: what a change stores, sends and marks, how a server
// record meets a local change, what the derived look is, and the skin and log font it loads.
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/tests/appearance/appearance_fixtures.hpp"
#include "clientkit/text/styled_text.hpp"

#include <QSignalSpy>

namespace velmorin {
namespace {

// Plays the part of the connection: its hook is given to the store as the sender, and the records
// list what the store sent, in order.
struct Sent {
    std::vector<Appearance> records;
    // The function points back at this object, which must therefore stay in place for as long as
    // the store may send.
    std::function<void(const Appearance&)> hook() {
        return [this](const Appearance& appearance) { records.push_back(appearance); };
    }
};

// Reads the settings directly, past the store. Absent and unreadable text both come back as an
// empty record, so a test that must tell them apart looks at the key itself.
Appearance stored(const UserDefaults& defaults) {
    const auto text = defaults.jsonText(AppearanceStore::key);
    return text ? readAppearance(*text).value_or(Appearance{}) : Appearance{};
}

TEST(AppearanceStore, StartsFromTheStoredRecordOrFromNothing) {
    auto defaults = UserDefaults::inMemory();
    // The record is read when a store is built, so each step builds a new one after changing the
    // settings.
    EXPECT_EQ(AppearanceStore(*defaults).appearance(), Appearance{});
    defaults->setJsonText(AppearanceStore::key, R"({"colorway":"ocean","mode":"dark"})");
    EXPECT_EQ(AppearanceStore(*defaults).appearance(),
              (Appearance{.colorway = "ocean", .mode = AppearanceMode::dark}));
    // Data that isn't an appearance starts from nothing and stays until the next save.
    defaults->setJsonText(AppearanceStore::key, R"({"mode":"sepia"})");
    EXPECT_EQ(AppearanceStore(*defaults).appearance(), Appearance{});
    EXPECT_EQ(defaults->jsonText(AppearanceStore::key), R"({"mode":"sepia"})");
}

// Every case starts from empty settings, makes one change and checks all its effects together: the
// record, the signal, the stored text, what was sent and the mark for unsent changes.
TEST(AppearanceStore, ALocalChangeIsSavedThenSentOrMarked) {
    struct Case {
        const char* what;
        std::function<void(AppearanceStore&)> change;
        bool withSender;
        Appearance expected;
        bool kept; // stored, and sent or marked
    };
    // The default colorway and the system mode are kept as absent fields. On an empty record
    // choosing them changes nothing, so they count as not kept, just like the refused ids.
    const std::vector<Case> cases{
        {"a colorway", [](AppearanceStore& s) { s.choose("ocean"); }, true, {.colorway = "ocean"}, true},
        {"the default colorway is stored absent",
         [](AppearanceStore& s) { s.choose(Colorway::defaultID); },
         true,
         {},
         false},
        {"a mode",
         [](AppearanceStore& s) { s.choose(AppearanceMode::light); },
         false,
         {.mode = AppearanceMode::light},
         true},
        {"system is stored absent",
         [](AppearanceStore& s) { s.choose(AppearanceMode::system); },
         false,
         {},
         false},
        {"a bad id is dropped silently", [](AppearanceStore& s) { s.choose("Ocean!"); }, true, {}, false},
        {"a skin id through update",
         [](AppearanceStore& s) { s.update([](Appearance& a) { a.skin = "neon"; }); },
         false,
         {.skin = "neon"},
         true},
        {"a bad sound pack id is dropped",
         [](AppearanceStore& s) { s.update([](Appearance& a) { a.soundPack = ""; }); },
         true,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = UserDefaults::inMemory();
        AppearanceStore store(*defaults);
        Sent sent;
        if (c.withSender) {
            store.connected(sent.hook());
        }
        // Created after the sender is connected, so it counts only signals from the change itself.
        QSignalSpy changed(&store, &AppearanceStore::appearanceChanged);
        c.change(store);
        EXPECT_EQ(store.appearance(), c.expected);
        EXPECT_EQ(changed.count(), c.kept ? 1 : 0);
        // Looks at the key and not its value: a change that isn't kept must not even write an
        // empty record.
        EXPECT_EQ(defaults->contains(AppearanceStore::key), c.kept);
        EXPECT_EQ(stored(*defaults), c.expected);
        EXPECT_EQ(sent.records.size(), c.kept && c.withSender ? 1u : 0u);
        // A kept change is either sent or marked, never both. The light mode has no sender, so
        // nothing is sent and the mark is set; "ocean" has one, so it is sent and no mark remains.
        EXPECT_EQ(defaults->flag(AppearanceStore::unsyncedKey).value_or(false), c.kept && !c.withSender);
    }
}

TEST(AppearanceStore, StoredTextLeavesAbsentFieldsOut) {
    auto defaults = UserDefaults::inMemory();
    AppearanceStore store(*defaults);
    store.choose("lime");
    store.choose(AppearanceMode::dark);
    // Going back to system removes the mode that dark had put there, which leaves the colorway
    // alone in the text.
    store.choose(AppearanceMode::system);
    EXPECT_EQ(defaults->jsonText(AppearanceStore::key), R"({"colorway":"lime"})");
    // Choosing it again changes nothing and, with a sender now, sends nothing.
    Sent sent;
    // The earlier changes were made without a sender and so are marked as unsent. The empty list
    // below shows that connecting alone doesn't send them.
    store.connected(sent.hook());
    store.choose("lime");
    EXPECT_TRUE(sent.records.empty());
}

// An accepted colorway is stored under the id "custom" and chosen in the same call; a refused one
// returns the reason and leaves the record as it was.
TEST(AppearanceStore, UseCustomRenamesChecksAndSelects) {
    auto defaults = UserDefaults::inMemory();
    AppearanceStore store(*defaults);
    Colorway mine = Colorway::derived("Mine", "#204080", "#ffcc00");
    // Any id will do here, since useCustom replaces it.
    mine.id = "whatever";
    EXPECT_EQ(store.useCustom(mine), std::nullopt);
    EXPECT_EQ(store.appearance().colorway, "custom");
    ASSERT_TRUE(store.appearance().custom);
    EXPECT_EQ(store.appearance().custom->id, "custom");
    EXPECT_EQ(store.colorway().name, "Mine");

    Colorway unreadable = mine;
    // Ink in the colour of the paper can't be read, which the check must refuse.
    unreadable.light.ink = unreadable.light.paper;
    const auto problem = store.useCustom(unreadable);
    ASSERT_TRUE(problem);
    // The expected reason is worked out on a renamed copy, because the store renames the colorway
    // before it checks it.
    EXPECT_EQ(*problem, *Colorway::problem([&] {
        Colorway renamed = unreadable;
        renamed.id = "custom";
        return renamed;
    }()));
    EXPECT_EQ(store.appearance().custom->name, "Mine");
}

TEST(AppearanceStore, AStoredBadColorwayBlocksNoOtherChange) {
    // Another device stored an own colorway with an empty name; the member's other changes are judged on
    // their own and carry it over untouched, while choosing it again is still refused.
    Colorway bad = Colorway::derived("Mine", "#204080", "#ffcc00");
    // A name of one blank fails the check, yet the record can still be written as text and read
    // back, so it can lie in the settings as if it had come from elsewhere.
    bad.name = " ";
    struct Case {
        const char* what;
        std::optional<std::string> chosen; // the stored colorway choice
        std::function<void(AppearanceStore&)> change;
        bool kept;
    };
    // What counts is the field being changed. A new mode passes even while the bad colorway is the
    // chosen one, but moving from "ocean" to "custom" would choose it anew and is refused.
    const std::vector<Case> cases{
        {"a built-in colorway", std::nullopt, [](AppearanceStore& s) { s.choose("ocean"); }, true},
        {"a mode while the bad one is chosen", "custom",
         [](AppearanceStore& s) { s.choose(AppearanceMode::dark); }, true},
        {"a sound pack", "lime",
         [](AppearanceStore& s) { s.update([](Appearance& a) { a.soundPack = "soft"; }); }, true},
        {"a bad skin id is still refused", "lime",
         [](AppearanceStore& s) { s.update([](Appearance& a) { a.skin = "Neon"; }); }, false},
        {"choosing the bad one anew is refused", "ocean", [](AppearanceStore& s) { s.choose("custom"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = UserDefaults::inMemory();
        const Appearance before{.colorway = c.chosen, .custom = bad};
        // Written before the store is built, since the store takes its record from the settings at
        // that point.
        defaults->setJsonText(AppearanceStore::key, *appearanceText(before));
        AppearanceStore store(*defaults);
        Sent sent;
        store.connected(sent.hook());
        c.change(store);
        EXPECT_EQ(store.appearance() != before, c.kept);
        // Holds for kept and refused changes alike: the bad colorway is neither repaired nor
        // dropped along the way.
        EXPECT_EQ(store.appearance().custom, bad);
        // After a refusal both still hold the earlier record, so the settings and the store don't
        // drift apart.
        EXPECT_EQ(stored(*defaults), store.appearance());
        EXPECT_EQ(sent.records.size(), c.kept ? 1u : 0u);
    }

    // A quick colour pick still replaces it.
    auto defaults = UserDefaults::inMemory();
    defaults->setJsonText(AppearanceStore::key,
                          *appearanceText(Appearance{.colorway = "custom", .custom = bad}));
    AppearanceStore store(*defaults);
    // Here the whole colorway is replaced by one that passes the check, so the bad one stored
    // before it doesn't count.
    EXPECT_EQ(store.useCustom(Colorway::derived("Mine", "#204080", "#ffcc00")), std::nullopt);
    EXPECT_EQ(store.appearance().custom->name, "Mine");
}

// The mark says the local record has changes the server hasn't been sent. It decides which side
// wins when a server record arrives: without it the server's, with it the local one.
TEST(AppearanceStore, AServerRecordMeetsTheMark) {
    struct Case {
        const char* what;
        bool marked;
        bool withSender;
        bool equal;
        Appearance after;
        std::size_t sent;
    };
    const Appearance local{.colorway = "ocean"};
    const Appearance server{.colorway = "lime", .mode = AppearanceMode::dark, .soundPack = "soft"};
    // The winner is taken whole, with no merging of fields. Unmarked, "ocean" gives way to lime,
    // dark and soft together; marked, "ocean" stays and the server's mode and sound pack are not
    // taken over.
    const std::vector<Case> cases{
        {"unmarked: the server's record is taken", false, true, false, server, 0},
        {"unmarked and equal: taken without a send", false, true, true, local, 0},
        {"marked, different, a sender: the local record is sent", true, true, false, local, 1},
        {"marked and equal: nothing is sent", true, true, true, local, 0},
        {"marked without a sender: kept, unsent", true, false, false, local, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = UserDefaults::inMemory();
        defaults->setJsonText(AppearanceStore::key, *appearanceText(local));
        // Set before the store is built, as if an earlier run had left a change unsent.
        if (c.marked) {
            defaults->set(AppearanceStore::unsyncedKey, true);
        }
        AppearanceStore store(*defaults);
        Sent sent;
        if (c.withSender) {
            store.connected(sent.hook());
        }
        store.received(c.equal ? local : server);
        EXPECT_EQ(store.appearance(), c.after);
        EXPECT_EQ(stored(*defaults), c.after);
        // Connecting sends nothing by itself, so the count comes from received alone. The ASSERT
        // guards the call to front below.
        ASSERT_EQ(sent.records.size(), c.sent);
        if (c.sent > 0) {
            EXPECT_EQ(sent.records.front(), local);
        }
        EXPECT_FALSE(defaults->contains(AppearanceStore::unsyncedKey));
    }
}

TEST(AppearanceStore, AnUnmarkedServerRecordIsTakenUnchecked) {
    auto defaults = UserDefaults::inMemory();
    AppearanceStore store(*defaults);
    const Appearance odd{.colorway = "custom"}; // no custom colorway: a local change would be refused
    store.received(odd);
    EXPECT_EQ(store.appearance(), odd);
    // The record keeps "custom" as received; just the colorway worked out from it falls back to
    // the default.
    EXPECT_EQ(store.colorway().id, Colorway::defaultID);
}

// The colorway's scheme comes first, then the member's mode, then the system. forcedDark is empty
// when the system decides, so it tells a look that merely happens to be dark from one that is set
// to be.
TEST(AppearanceStore, SchemeOutranksTheMode) {
    Colorway followingTheSystem = Colorway::derived("Mine", "#204080", "#ffcc00");
    // A scheme of system is not the same as no scheme: it hands the decision to the system even
    // when the member chose a mode.
    followingTheSystem.scheme = AppearanceMode::system;
    struct Case {
        const char* what;
        Appearance appearance;
        bool systemDark;
        bool isDark;
        std::optional<bool> forced;
    };
    // In the last case the mode is dark but the scheme is system, and the system is light: isDark
    // is false and nothing is forced.
    const std::vector<Case> cases{
        {"member dark, no scheme", {.mode = AppearanceMode::dark}, false, true, true},
        {"member light", {.mode = AppearanceMode::light}, true, false, false},
        {"no mode follows the system", {}, true, true, std::nullopt},
        {"a dark colorway outranks light",
         {.colorway = "midnight", .mode = AppearanceMode::light},
         false,
         true,
         true},
        {"a colorway that follows the system outranks dark",
         {.colorway = "custom", .custom = followingTheSystem, .mode = AppearanceMode::dark},
         false,
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = UserDefaults::inMemory();
        defaults->setJsonText(AppearanceStore::key, *appearanceText(c.appearance));
        AppearanceStore store(*defaults);
        store.setSystemDark(c.systemDark);
        EXPECT_EQ(store.isDark(), c.isDark);
        EXPECT_EQ(store.forcedDark(), c.forced);
        // The palette must be the colorway's variant for the outcome, not for the member's mode.
        EXPECT_EQ(store.palette(), store.colorway().palette(c.isDark));
    }
}

TEST(AppearanceStore, SystemDarkNotifiesOnlyOnChange) {
    auto defaults = UserDefaults::inMemory();
    AppearanceStore store(*defaults);
    QSignalSpy spy(&store, &AppearanceStore::systemDarkChanged);
    // A new store starts out as not dark, so this call changes nothing; of the two that follow,
    // just the first does.
    store.setSystemDark(false);
    store.setSystemDark(true);
    store.setSystemDark(true);
    EXPECT_EQ(spy.count(), 1);
}

class AppearanceSkinTest : public testing::SkinFixture {};

TEST_F(AppearanceSkinTest, TheSkinBringsItsColoursAndLogFont) {
    // The shared store, since installing and removing go through SkinStore's static functions and
    // have to reach it. The fixture has put it on this test's settings.
    AppearanceStore& store = AppearanceStore::shared();
    // Light on purpose, so that a dark result can only come from the skin.
    store.choose(AppearanceMode::light);
    // The colorway has a dark palette and no light one, and that is what gives it the dark scheme
    // checked below. Size 26 gives a log font scale of 2.0, which makes 13 the size for a scale of
    // 1.
    const QString extra =
        QStringLiteral(R"(,"colorway":{"dark":%1},"fonts":{"log":{"file":"fonts/log.ttf","size":26}})")
            .arg(testing::paletteJSON(Colorway::midnight().dark));
    QSignalSpy reloads(&store, &AppearanceStore::skinChanged);
    const SkinStore::Installed neon = SkinStore::install(
        zipSkin(QStringLiteral("neon.velskin"),
                {{QStringLiteral("skin.json"), testing::skinJSON("neon", "Neon", extra)},
                 {QStringLiteral("fonts/log.ttf"), testing::fileBytes(testing::dejaVuSans)}}));
    // The test never chooses the skin itself: installing it does.
    EXPECT_EQ(store.appearance().skin, "neon");
    // At least one, as installing may reload more than once; the exact count is checked for the
    // removal.
    EXPECT_GE(reloads.count(), 1);
    ASSERT_TRUE(store.skin());
    EXPECT_EQ(store.colorway().id, "skin");
    EXPECT_EQ(store.colorway().scheme, AppearanceMode::dark);
    EXPECT_TRUE(store.isDark());
    EXPECT_EQ(store.forcedDark(), true);
    EXPECT_EQ(store.palette(), Colorway::midnight().dark);
    // The name is read from the font file: neither the path nor the manifest contains it.
    EXPECT_EQ(StyledText::logFont, "DejaVuSans");
    EXPECT_EQ(StyledText::logFontScale, 2.0);

    // Removed: the member's own colorway and mode come back; the choice still names the skin.
    const int before = reloads.count();
    // Removing the files reloads the look once but leaves the record alone, so colours, mode and
    // log font fall back while the skin's id stays chosen.
    SkinStore::remove(neon);
    EXPECT_EQ(reloads.count(), before + 1);
    EXPECT_FALSE(store.skin());
    EXPECT_EQ(store.appearance().skin, "neon");
    EXPECT_EQ(store.colorway().id, Colorway::defaultID);
    EXPECT_FALSE(store.isDark());
    EXPECT_EQ(StyledText::logFont, std::nullopt);
    EXPECT_EQ(StyledText::logFontScale, 1.0);
}

// Each case lacks one half. A font without a size keeps its name at scale 1.0; a size of 26 with a
// file that is no font gives no name, and then the size doesn't count either.
TEST_F(AppearanceSkinTest, TheLogFontScaleNeedsANameAndASize) {
    struct Case {
        const char* what;
        QString log;
        QByteArray file;
        std::optional<std::string> font;
        double scale;
    };
    const std::vector<Case> cases{
        {"no size", QStringLiteral(R"({"file":"fonts/log.otf"})"), testing::fileBytes(testing::latinModern),
         "LMRoman10-Regular", 1.0},
        {"not a font", QStringLiteral(R"({"file":"fonts/log.otf","size":26})"), testing::png(4, 4),
         std::nullopt, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString extra = QStringLiteral(R"(,"fonts":{"log":%1})").arg(c.log);
        // A separate id for each case, so the second skin isn't installed over the first.
        const auto id = std::string("log-") + (c.font ? "named" : "broken");
        const auto path = zipSkin(
            QString::fromStdString(id) + ".velskin",
            {{QStringLiteral("skin.json"), testing::skinJSON(QString::fromStdString(id), "Log", extra)},
             {QStringLiteral("fonts/log.otf"), c.file}});
        try {
            SkinStore::install(path);
        } catch (const Skins::Problem& problem) {
            // The unpacker refuses a font file that isn't one; put it in place by hand instead.
            ASSERT_FALSE(c.font) << problem.description();
            // Named after the id, which is how the store finds the skin once it is chosen.
            const auto folder = skins() / id;
            PackageFolders::write(
                folder / "skin.json",
                bytesOf(testing::skinJSON(QString::fromStdString(id), "Log", extra).toStdString()));
            PackageFolders::write(folder / "fonts/log.otf", Bytes(c.file.begin(), c.file.end()));
            // Comes after both files are written, because choosing the skin is what loads it. A
            // successful install would have chosen it already.
            AppearanceStore::shared().update([&id](Appearance& a) { a.skin = id; });
        }
        // The font and its scale are static and carry over between the cases, so the second case
        // also shows that the first font's name is cleared.
        EXPECT_EQ(StyledText::logFont, c.font);
        EXPECT_EQ(StyledText::logFontScale, c.scale);
    }
}

} // namespace
} // namespace velmorin
