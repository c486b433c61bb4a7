/*
 * Builds the style to send from three stored settings, with cleaning as the last step. The
 * overload for a message starts from the member's own style, adds the spans and cleans again, this
 * time against the text.
 */
#include "clientkit/text/formatting_settings.hpp"

#include "clientkit/platform/user_defaults.hpp"

namespace velmorin::FormattingSettings {
namespace {

// The menus offer exactly the words a style accepts, in the same order.
constexpr bool idsAre(const std::array<Choice, 5>& choices, const std::array<std::string_view, 5>& words) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].id != words[i]) {
            return false;
        }
    }
    return true;
}
// Renaming or reordering a word on one side only stops the build here.
static_assert(idsAre(fontNames, TextStyle::fonts));
static_assert(idsAre(sizeNames, TextStyle::sizes));

} // namespace

std::optional<TextStyle> myStyle(const UserDefaults& defaults) {
    TextStyle style{.font = defaults.string(Keys::font),
                    .size = defaults.string(Keys::size),
                    .color = defaults.string(Keys::color)};
    // A colour stored as an empty string counts as unset.
    if (style.color && style.color->empty()) {
        style.color.reset();
    }
    return style.cleaned();
}

std::optional<TextStyle> myStyle(const UserDefaults& defaults, const std::vector<TextStyle::Span>& spans,
                                 std::string_view text) {
    // Having no style of one's own doesn't end the work: the message may still carry spans, so
    // they get an empty style to sit on.
    TextStyle style = myStyle(defaults).value_or(TextStyle{});
    if (!spans.empty()) {
        style.spans = spans;
    }
    return style.cleaned(text);
}

} // namespace velmorin::FormattingSettings
