/*
 * Checks the style a message takes from the stored format settings, the order and wording of the
 * font and size menus, and the labels of report reasons. The style tests go through one helper
 * that writes string settings into fresh in-memory defaults and asks for the style of a text, so
 * no case sees another's settings. Each stored value meets one of two ends: a recognised word or
 * colour is carried by the message, and a default, unknown or unrelated one leaves its field
 * unset.
 */
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "clientkit/text/report_reason_label.hpp"

#include <gtest/gtest.h>

#include <map>

namespace velmorin {
namespace {

using Stored = std::map<std::string, std::string>;

// A nullopt result means that the message carries no style at all. The text matters only for
// fitting spans: "hello there" has 11 characters, so a case about a span that runs too far passes
// a shorter one.
std::optional<TextStyle> styleFor(const Stored& stored, const std::vector<TextStyle::Span>& spans = {},
                                  std::string_view text = "hello there") {
    const std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    for (const auto& [key, value] : stored) {
        defaults->set(key, value);
    }
    return FormattingSettings::myStyle(*defaults, spans, text);
}

TEST(FormattingSettingsMyStyle, DefaultsAndUnknownWordsLeaveNothing) {
    EXPECT_EQ(styleFor({}), std::nullopt);
    // "sans" and "normal" are real menu choices, yet storing them gives the same result as storing
    // nothing.
    EXPECT_EQ(styleFor({{"format.font", "sans"}, {"format.size", "normal"}, {"format.color", ""}}),
              std::nullopt);
    // An unknown font and a colour name are dropped without an error.
    EXPECT_EQ(styleFor({{"format.font", "papyrus"}, {"format.color", "red"}}), std::nullopt);
    // The highlight and the show-others switch are no part of what a message carries.
    EXPECT_EQ(styleFor({{"format.highlight", "#00ff00"}}), std::nullopt);
}

TEST(FormattingSettingsMyStyle, KeepsWhatIsSetCleaned) {
    struct Case {
        Stored stored;
        TextStyle expected;
    };
    // Each field is judged by itself: the unknown "papyrus" is dropped while "large" beside it
    // stays. Hex colours come out in lower case, "#FFAA0B" as "#ffaa0b".
    const Case cases[] = {
        {{{"format.font", "comic"}}, {.font = "comic"}},
        {{{"format.color", "#FFAA0B"}}, {.color = "#ffaa0b"}},
        {{{"format.color", "rainbow"}}, {.color = "rainbow"}},
        {{{"format.font", "papyrus"}, {"format.size", "large"}}, {.size = "large"}},
        {{{"format.font", "mono"}, {"format.size", "huge"}, {"format.color", "#000000"}},
         {.font = "mono", .size = "huge", .color = "#000000"}},
    };
    for (const Case& c : cases) {
        // The first key names a failing case, so a case must store at least one setting: begin()
        // of an empty map can't be dereferenced.
        EXPECT_EQ(styleFor(c.stored), c.expected) << c.stored.begin()->first;
    }
}

TEST(FormattingSettingsMyStyle, SpansJoinTheOwnStyleAndAreFittedToTheText) {
    const TextStyle::Span red{.from = 0, .to = 5, .color = "#FF0000"};
    const TextStyle::Span beyond{.from = 3, .to = 99, .back = "#ffff00"};
    EXPECT_EQ(styleFor({}, {red}),
              (TextStyle{.spans = std::vector{TextStyle::Span{.from = 0, .to = 5, .color = "#ff0000"}}}));
    // "hello" ends at 5, so the span from 3 to 99 comes back as 3 to 5.
    EXPECT_EQ(styleFor({}, {beyond}, "hello"),
              (TextStyle{.spans = std::vector{TextStyle::Span{.from = 3, .to = 5, .back = "#ffff00"}}}));
    EXPECT_EQ(styleFor({{"format.font", "serif"}, {"format.color", "#123456"}}, {}),
              (TextStyle{.font = "serif", .color = "#123456"}));
}

TEST(FormattingSettingsMenus, FontAndSizeChoicesInTheirOrder) {
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    // A generic lambda, so that both menus can pass through it whatever their container types are.
    const auto pairs = [](const auto& choices) {
        Pairs out;
        for (const FormattingSettings::Choice& choice : choices) {
            out.emplace_back(choice.id, choice.label);
        }
        return out;
    };
    // The ids are the words the settings store: "mono" is stored while "Typewriter" is shown.
    EXPECT_EQ(pairs(FormattingSettings::fontNames), (Pairs{{"sans", "Classic"},
                                                           {"serif", "Serif"},
                                                           {"comic", "Comic"},
                                                           {"mono", "Typewriter"},
                                                           {"script", "Handwriting"}}));
    EXPECT_EQ(pairs(FormattingSettings::sizeNames), (Pairs{{"small", "Small"},
                                                           {"normal", "Normal"},
                                                           {"large", "Large"},
                                                           {"larger", "Larger"},
                                                           {"huge", "Huge"}}));
}

TEST(ReportReasonLabel, EveryReasonInTheFormsOrder) {
    std::vector<std::string_view> labels;
    // Walking the whole enumeration makes an added, removed or reordered reason fail the
    // comparison below.
    for (const ReportReason reason : allWords<ReportReason>()) {
        labels.push_back(label(reason));
    }
    EXPECT_EQ(labels, (std::vector<std::string_view>{
                          "Spam", "Harassment or bullying", "Pretending to be someone else",
                          "Offensive name, profile, or avatar", "Something else"}));
}

} // namespace
} // namespace velmorin
