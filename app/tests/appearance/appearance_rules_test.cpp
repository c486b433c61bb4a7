// The rules beside the Appearance pane, the colorway editor, the skin picker, the tile grid and the
// desktop follower, as tables without widgets.
#include "app/appearance/appearance_settings_pane.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/colorway_editor.hpp"
#include "app/appearance/skin_picker.hpp"
#include "app/appearance/tile_grid.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/scene_test_support.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/sheets/package_panels.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QStyle>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmorin {
namespace {

// Checks the decisions behind the appearance screens as plain functions: each case passes in
// values and compares the returned tiles, sentences, colours, frames or palettes with expected
// ones. Two small helpers serve the cases: this one flattens tiles to ids with a star on the
// chosen one, so order and choice show in a single comparison, and a later one builds
// installed-skin records. Sentences are compared through their flattened text, and again with
// varied names to see that the fixed words stay apart from them. No case depends on another.
std::vector<std::string> ids(const std::vector<AppearancePane::Tile>& tiles) {
    std::vector<std::string> out;
    for (const auto& tile : tiles) {
        out.push_back(tile.colorway.id + (tile.chosen ? "*" : ""));
    }
    return out;
}

TEST(AppearancePane, TilesAreTheBuiltInsThenTheOwnColorwayOnlyWhenStored) {
    const std::vector<std::string> builtIns{"velmorin*", "ocean",    "lime",    "bubblegum",
                                            "graphite",  "midnight", "contrast"};
    // An empty appearance still stars the first built-in, so having stored nothing counts as
    // having chosen "velmorin".
    EXPECT_EQ(ids(AppearancePane::tiles({})), builtIns);
    EXPECT_EQ(AppearancePane::chosenID({}), "velmorin");

    Colorway own = ColorwayEditing::starting();
    // Storing an own colorway adds its tile without choosing it: the star stays on "lime" and the
    // added "custom" comes last, which is why the next check can look at back().
    EXPECT_EQ(ids(AppearancePane::tiles({.colorway = "lime", .custom = own})),
              (std::vector<std::string>{"velmorin", "ocean", "lime*", "bubblegum", "graphite", "midnight",
                                        "contrast", "custom"}));
    const auto chosenOwn = AppearancePane::tiles({.colorway = "custom", .custom = own});
    EXPECT_TRUE(chosenOwn.back().chosen);
    EXPECT_TRUE(chosenOwn.back().custom);
    // A stored id that is no built-in marks nothing.
    EXPECT_EQ(ids(AppearancePane::tiles({.colorway = "gone"})).front(), "velmorin");
}

TEST(AppearancePane, NotesAndTheModePickerFollowTheColorwayInEffect) {
    SkinManifest skin;
    skin.id = "dusk";
    skin.name = "Dusk";
    EXPECT_EQ(AppearancePane::skinColorsNote(nullptr), std::nullopt);
    EXPECT_EQ(AppearancePane::skinColorsNote(&skin), std::nullopt);
    // Set only after the two checks above, which need a skin without colours. Giving just a dark
    // palette is also what makes this skin "always dark" in the table further down.
    skin.colorway = SkinColorway{.dark = Colorway::midnight().dark};
    EXPECT_EQ(AppearancePane::skinColorsNote(&skin)->sent(),
              "Dusk has its own colors. Your colorway comes back with no skin.");
    // The skin's name stands on its own among the pane's words, as in the installer's alert.
    testing::expectWordsKept(
        [&skin](const std::string& name) {
            // Works on a copy, because the shared skin must still be called "Dusk" for the table
            // below. The copy keeps the colours, without which there would be no note to
            // dereference.
            SkinManifest named = skin;
            named.name = name;
            return *AppearancePane::skinColorsNote(&named);
        },
        {" has its own colors. Your colorway comes back with no skin."});
    testing::expectWordsKept(
        [&skin](const std::string& name) {
            SkinManifest named = skin;
            named.name = name;
            return *AppearancePane::schemeNote(*named.colorway->colorway(), &named);
        },
        {" is always dark."});
    testing::expectWordsKept(&AppearancePane::installedTitle, {"Installed \u201C", "\u201D"});

    struct Case {
        Colorway effective;
        // Null means no skin is loaded. Otherwise it points at a local of this test, which has to
        // outlive the table.
        const SkinManifest* loaded;
        bool enabled;
        std::optional<std::string> note;
    };
    Colorway following = Colorway::ocean();
    // A scheme of "system" is still a scheme. The row using this expects the picker to be off and
    // a note to show, so what counts is that the colorway sets a scheme, not which one.
    following.scheme = AppearanceMode::system;
    // Copied after the skin got its colours, then stripped of them, so the two differ in nothing
    // else. Its row must name Midnight, not Dusk, as the one that is always dark.
    SkinManifest colorless = skin;
    colorless.colorway.reset();
    const Case cases[] = {
        {Colorway::velmorin(), nullptr, true, std::nullopt},
        {Colorway::midnight(), nullptr, false, "Midnight is always dark."},
        {*skin.colorway->colorway(), &skin, false, "Dusk is always dark."},
        // A skin with no colours of its own leaves the scheme to the colorway chosen under it.
        {Colorway::midnight(), &colorless, false, "Midnight is always dark."},
        {following, nullptr, false, "Ocean is always system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OutsideText::bytes(c.effective.name));
        EXPECT_EQ(AppearancePane::modePickerEnabled(c.effective), c.enabled);
        const auto note = AppearancePane::schemeNote(c.effective, c.loaded);
        // Turns the note into an optional string first, so a row that expects no note compares as
        // empty instead of dereferencing an absent one.
        EXPECT_EQ(note ? std::optional(note->sent()) : std::nullopt, c.note);
    }
}

TEST(ColorwayEditing, TheStartAndEachEditMakeTheColorwayTheyShould) {
    const Colorway start = ColorwayEditing::starting();
    EXPECT_EQ(start, Colorway::derived("My Colors", "#0a7d6e", "#f0a020"));
    // With no own colorway stored, the editor opens on the same starting colours.
    EXPECT_EQ(AppearancePane::editorBase({}), start);
    EXPECT_EQ(start.light.accent, "#0a7d6e");
    EXPECT_EQ(start.light.highlight, "#f0a020");

    // Names: cut to 40 characters as typed (a cluster counts once), blanks ignored.
    const QString long45 = QString(45, QLatin1Char('n'));
    EXPECT_EQ(ColorwayEditing::renamed(start, long45)->name, std::string(40, 'n'));
    EXPECT_EQ(ColorwayEditing::renamed(start, QStringLiteral("  Dusk ")).value().name, "  Dusk ");
    // Each flag is one cluster made of two code points, or four UTF-16 units. Cutting at 40 units
    // would leave 10 flags, so the 40 expected below shows that the cut counts clusters.
    const QString flags = QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(41);
    EXPECT_EQ(unicode::graphemeCount(OutsideText::bytes(ColorwayEditing::renamed(start, flags)->name)), 40U);
    // A blank name returns nothing rather than an unchanged colorway, so the caller can tell that
    // the edit was ignored. The null string below is treated the same way.
    EXPECT_EQ(ColorwayEditing::renamed(start, QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(ColorwayEditing::renamed(start, QString()), std::nullopt);
    // Forty characters of spaces followed by a letter: the cut leaves only spaces.
    EXPECT_EQ(ColorwayEditing::renamed(start, QString(40, QLatin1Char(' ')) + QStringLiteral("x")),
              std::nullopt);

    // One colour replaces only itself, scheme kept; a quick pick rebuilds both palettes, scheme gone.
    Colorway edited = ColorwayEditing::withColor(start, &Palette::card, true, "#101010");
    // Set between the two edits so that the second has a scheme to carry over.
    edited.scheme = AppearanceMode::dark;
    edited = ColorwayEditing::withColor(edited, &Palette::ink, false, "#222222");
    EXPECT_EQ(edited.dark.card, "#101010");
    EXPECT_EQ(edited.light.ink, "#222222");
    EXPECT_EQ(edited.light.card, start.light.card);
    EXPECT_EQ(edited.scheme, AppearanceMode::dark);
    // The name and highlight are read back from the edited colorway. The two single-colour edits
    // are lost, since the result must equal a freshly derived colorway.
    const Colorway main = ColorwayEditing::withMainColor(edited, "#334455");
    EXPECT_EQ(main, Colorway::derived("My Colors", "#334455", "#f0a020"));
    EXPECT_EQ(main.scheme, std::nullopt);
    EXPECT_EQ(ColorwayEditing::withHighlight(main, "#ff0000"),
              Colorway::derived("My Colors", "#334455", "#ff0000"));

    EXPECT_EQ(ColorwayEditing::hexString(QColor(10, 125, 110)), "#0a7d6e");
    // Half of 255 is 127.5, and the expected 80 in hex is 128, so a channel given as a fraction
    // must not be cut down to 7f.
    EXPECT_EQ(ColorwayEditing::hexString(QColor::fromRgbF(1.0F, 0.5F, 0.0F)), "#ff8000");
    EXPECT_EQ(ColorwayEditing::hexString(QColor::fromHsv(0, 255, 255)), "#ff0000");
    // An invalid colour must give nothing. Its channels are zero, so formatting it without a check
    // would pass it off as black.
    EXPECT_EQ(ColorwayEditing::hexString(QColor()), std::nullopt);

    std::vector<std::string_view> labels;
    for (const auto& field : ColorwayEditing::labels) {
        labels.push_back(field.label);
    }
    // Compares the order as well as the wording, so moving a field in the table fails here too.
    EXPECT_EQ(labels, (std::vector<std::string_view>{"Title strip", "Title strip (light part)", "Highlight",
                                                     "Title strip text", "Text", "Window",
                                                     "Chat log and fields", "Lines", "Secondary text",
                                                     "Your name", "Their name", "Online", "Away"}));
}

// The folder is the same in each record, so records differ just by id, name and author. Without an
// author, the tooltip is the name alone.
SkinStore::Installed skin(std::string id, std::string name,
                          std::optional<std::string> author = std::nullopt) {
    return {.id = std::move(id), .name = std::move(name), .author = std::move(author), .folder = "/nowhere"};
}

TEST(SkinPickerRules, TilesFollowTheLoadedSkinAndRemoveOnlyAListedOne) {
    const std::vector<SkinStore::Installed> skins{skin("aqua", "Aqua"), skin("neon", "Neon", "Ann")};
    using Tile = SkinPickerRules::Tile;
    // The tile without a skin comes first even when nothing is installed, and it is the chosen one
    // while no skin is loaded.
    EXPECT_EQ(SkinPickerRules::tiles({}, std::nullopt), (std::vector<Tile>{{std::nullopt, true}}));
    EXPECT_EQ(SkinPickerRules::tiles(skins, "neon"),
              (std::vector<Tile>{{std::nullopt, false}, {skins[0], false}, {skins[1], true}}));
    // A loaded skin this list doesn't have (the locker installed it meanwhile): nothing is chosen.
    EXPECT_EQ(SkinPickerRules::tiles(skins, "late"),
              (std::vector<Tile>{{std::nullopt, false}, {skins[0], false}, {skins[1], false}}));
    EXPECT_EQ(SkinPickerRules::removable(skins, "neon"), skins[1]);
    EXPECT_EQ(SkinPickerRules::removable(skins, "late"), std::nullopt);
    EXPECT_EQ(SkinPickerRules::removable(skins, std::nullopt), std::nullopt);

    // Both conditions are needed: an appearance that names a skin, and a false flag. The third
    // line has the false flag but no skin, so it must not report one.
    EXPECT_TRUE(SkinPickerRules::notOnThisDevice({.skin = "late"}, false));
    EXPECT_FALSE(SkinPickerRules::notOnThisDevice({.skin = "neon"}, true));
    EXPECT_FALSE(SkinPickerRules::notOnThisDevice({}, false));

    EXPECT_EQ(SkinPickerRules::help(skins[0]).sent(), "Aqua");
    EXPECT_EQ(SkinPickerRules::help(skins[1]).sent(), "Neon by Ann");
    EXPECT_EQ(SkinPickerRules::installed("Neon").sent(), "Installed \u201CNeon\u201D.");
    EXPECT_EQ(SkinPickerRules::failed("A skin is at most 8 MB.").sent(),
              "Couldn't install it. A skin is at most 8 MB.");
    EXPECT_EQ(SkinPickerRules::removeTitle("Neon").sent(), "Remove \u201CNeon\u201D");
    // A skin's name and author stand on their own among the picker's words.
    testing::expectWordsKept(
        [&](const std::string& name) {
            // This local hides the skin() helper inside the lambda. It starts from the entry that
            // has an author, because " by " appears only then, and the same text goes on both
            // sides of it.
            SkinStore::Installed skin = skins[1];
            skin.name = name;
            skin.author = name;
            return SkinPickerRules::help(skin);
        },
        {" by "});
    testing::expectWordsKept(&SkinPickerRules::installed, {"Installed \u201C", "\u201D."});
    testing::expectWordsKept(&SkinPickerRules::removeTitle, {"Remove \u201C", "\u201D"});
}

TEST(SkinPickerRules, TheDefaultTileShowsTheMembersOwnColorwayAndASkinTileTheOneInEffect) {
    const Appearance appearance{.colorway = "ocean"};
    const Colorway skinColours = Colorway::midnight();
    using Kind = SkinPickerRules::TileKind;
    // The tile for no skin ignores the colours in effect: Midnight is passed in, yet Ocean comes
    // back, and the last argument picks its dark or light palette.
    EXPECT_EQ(SkinPickerRules::swatch(Kind::none, appearance, skinColours, true), Colorway::ocean().dark);
    EXPECT_EQ(SkinPickerRules::swatch(Kind::none, appearance, skinColours, false), Colorway::ocean().light);
    // Light is asked for, but Midnight is always dark, so its dark palette is shown. Lime below
    // sets no scheme and follows the flag.
    EXPECT_EQ(SkinPickerRules::swatch(Kind::skin, appearance, skinColours, false), Colorway::midnight().dark);
    EXPECT_EQ(SkinPickerRules::swatch(Kind::skin, appearance, Colorway::lime(), false),
              Colorway::lime().light);
}

TEST(TileArrangement, ColumnsAreAtLeast92PointsAndShareTheWidth) {
    struct Case {
        double width;
        int columns;
    };
    // With gaps of 10, n columns need 92n + 10(n - 1) points: 194 for two, 296 for three, 500 for
    // five. Widths on either side of a threshold pin the rounding, and a width of 0 still gives
    // one column.
    for (const Case c : {Case{0, 1}, Case{91, 1}, Case{193, 1}, Case{194, 2}, Case{296, 3}, Case{440, 4},
                         Case{499, 4}, Case{500, 5}}) {
        EXPECT_EQ(TileArrangement::columns(c.width), c.columns) << c.width;
    }
    // Five tiles of 88 × 80 in 398 points: four columns of 92, the fifth tile on a second row.
    const auto placed = TileArrangement::place(std::vector<QSizeF>(5, QSizeF(88, 80)), 398);
    // Stops the test here on a wrong count, since the lines below index up to the fifth frame.
    ASSERT_EQ(placed.frames.size(), 5U);
    EXPECT_EQ(placed.frames[0], QRectF(2, 4, 88, 80));
    // The fourth column starts at 3 × (92 + 10) = 306, and an 88-point tile centred in 92 sits 2
    // further in, at 308. The second row starts at 4 + 80 + 10 = 94.
    EXPECT_EQ(placed.frames[3], QRectF(308, 4, 88, 80));
    EXPECT_EQ(placed.frames[4], QRectF(2, 94, 88, 80));
    EXPECT_EQ(placed.height, 4 + 80 + 10 + 80 + 4);
    // Wider columns centre their tiles; a tile of another height is centred in its row.
    const auto wide = TileArrangement::place({QSizeF(88, 80), QSizeF(60, 40)}, 220);
    EXPECT_EQ(wide.frames[0], QRectF(8.5, 4, 88, 80));
    EXPECT_EQ(wide.frames[1], QRectF(137.5, 24, 60, 40));
}

TEST(AppearanceSync, TheApplicationDrawsWhatIsForcedElseWhatTheDesktopPrefers) {
    struct Case {
        // Three states: empty follows the desktop, while false forces light even on a dark
        // desktop, as the last row checks.
        std::optional<bool> forced;
        bool systemDark;
        bool dark;
    };
    for (const Case c : {Case{std::nullopt, false, false}, Case{std::nullopt, true, true},
                         Case{true, false, true}, Case{false, true, false}}) {
        EXPECT_EQ(AppearanceSync::drawsDark(c.forced, c.systemDark), c.dark);
    }
    const QPalette light = QApplication::style()->standardPalette();
    // The rest of the test takes this palette as the light desktop, so it stops here if the
    // style's own palette is dark.
    ASSERT_FALSE(AppearanceSync::isDark(light));
    // The desktop's light palette is kept, but for placeholders, which take the readable secondary ink
    // in every colour group (a field that can't be used still says what it waits for).
    QPalette kept = AppearanceSync::palette(false, light);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_GE(testing::contrast(kept.color(group, QPalette::PlaceholderText),
                                    kept.color(group, QPalette::Window)),
                  4.5)
            << group;
        // Once its contrast is checked, the placeholder colour is put back to the desktop's. The
        // comparison after the loop then shows that no other role was changed.
        kept.setColor(group, QPalette::PlaceholderText, light.color(group, QPalette::PlaceholderText));
    }
    EXPECT_EQ(kept, light);
    // Dark is wanted from a light desktop palette, so nothing can be passed through. The result
    // also stands in below for a desktop that is already dark.
    const QPalette dark = AppearanceSync::palette(true, light);
    EXPECT_TRUE(AppearanceSync::isDark(dark));
    // Readable: light text on the dark window and fields.
    EXPECT_GT(dark.color(QPalette::WindowText).lightness(), 200);
    EXPECT_GT(dark.color(QPalette::Text).lightness(), 200);
    EXPECT_LT(dark.color(QPalette::Base).lightness(), 60);
    // A desktop palette that is dark already is kept when dark is wanted, and left for light.
    EXPECT_EQ(AppearanceSync::palette(true, dark), dark);
    EXPECT_FALSE(AppearanceSync::isDark(AppearanceSync::palette(false, dark)));
}

// A package that couldn't be read or written says why in the app's words, naming the file alone as
// outside text: never the library's message, never the whole path.
TEST(PackageProblemsTest, SayWhyInTheAppsWordsWithTheFilesNameAlone) {
    // Nothing is opened at this path. Its folders are there so that a sentence showing more than
    // the last component would fail the comparison.
    const std::filesystem::path deep = "/home/grace/a very long folder/of folders/Neon.velskin";
    const struct {
        std::errc code;
        std::string said;
    } cases[] = {
        {std::errc::no_such_file_or_directory, "\u201CNeon.velskin\u201D is no longer there."},
        {std::errc::permission_denied, "Velmorin isn't allowed to read or write \u201CNeon.velskin\u201D."},
        {std::errc::no_space_on_device, "There's no room left on the disk for \u201CNeon.velskin\u201D."},
        {std::errc::io_error, "Couldn't read or write \u201CNeon.velskin\u201D."},
    };
    for (const auto& each : cases) {
        // The exception carries both an error code, which selects the sentence, and the path, from
        // which the file's name is taken. Its own message is not quoted.
        const Sentence said = PackagePanels::problem(
            std::filesystem::filesystem_error("open", deep, std::make_error_code(each.code)));
        EXPECT_EQ(said.sent(), each.said);
        // One span means the file's name is the sole piece of outside text; the words around it
        // are the app's.
        EXPECT_EQ(said.spans.size(), 1U) << said.sent();
    }
    // An exception of another type has neither code nor path, so a general sentence is used that
    // names no file and leaves out the library's text.
    EXPECT_EQ(PackagePanels::problem(std::runtime_error("basic_ios::clear: iostream error")).sent(),
              "Something went wrong on this computer while installing it.");
}

} // namespace
} // namespace velmorin
