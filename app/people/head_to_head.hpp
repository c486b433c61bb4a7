#pragma once
// A member's game records against another member as text: the short score, the long sentence and
// one line for all games of an app with its help text.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/apps/app_records.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmorin::HeadToHead {

// "3–1–0": wins, draws, losses.
std::string shortScore(const AppRecord& record);
// "Chess against bob: 1 win, 0 draws, 2 losses".
Sentence longSentence(const AppRecord& record, const std::string& against);
// A game's emoji by app and game id, or none.
using EmojiOf = std::function<std::optional<std::string>(std::string_view app, std::string_view game)>;
struct Line {
    Sentence text;
    Sentence help;
};
// Each game as its emoji (else its name) and short score, joined by " · "; the long sentences one per line.
Line line(const AppRecords& records, const std::string& against, const EmojiOf& emojiOf);
// One app's row of the profile: "You vs <name> on <app name, else its id>: <line>", the help beside it.
using AppNameOf = std::function<std::optional<std::string>(std::string_view app)>;
Line row(const AppRecords& records, const std::string& against, const AppNameOf& appNameOf,
         const EmojiOf& emojiOf);

} // namespace velmorin::HeadToHead
