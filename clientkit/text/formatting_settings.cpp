#include "clientkit/text/formatting_settings.hpp"

#include "clientkit/platform/user_defaults.hpp"

namespace velmorin::FormattingSettings {

std::optional<TextStyle> myStyle(const UserDefaults& defaults) {
    TextStyle style{.font = defaults.string(Keys::font), .size = defaults.string(Keys::size),
                    .color = defaults.string(Keys::color)};
    if (style.color && style.color->empty()) {
        style.color.reset();
    }
    return style.cleaned();
}

std::optional<TextStyle> myStyle(const UserDefaults& defaults, const std::vector<TextStyle::Span>& spans,
                                 std::string_view text) {
    TextStyle style = myStyle(defaults).value_or(TextStyle{});
    if (!spans.empty()) {
        style.spans = spans;
    }
    return style.cleaned(text);
}

} // namespace velmorin::FormattingSettings
