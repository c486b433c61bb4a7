/*
 * Puts game records between two members into words: a short score for the line, and a full
 * sentence per game for its help text. line() joins the records of one app, and row() puts the
 * opponent and the app's name in front of that. The caller supplies the lookups for emoji and app
 * names, and the plain names stand in where these find nothing.
 */
#include "app/people/head_to_head.hpp"

#include <charconv>

namespace velmorin::HeadToHead {
namespace {

std::string decimal(int64_t number) {
    char buffer[24];
    // to_chars writes no closing zero, so the end it returns sets the length. The longest int64_t
    // takes 20 characters with its sign, which fits in 24.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

// "1 win", "0 draws", "2 losses": only exactly one goes without an ending.
std::string counted(int64_t count, std::string_view word) {
    std::string phrase = decimal(count) + " " + std::string(word);
    if (count != 1) {
        phrase += word == "loss" ? "es" : "s";
    }
    return phrase;
}

} // namespace

std::string shortScore(const AppRecord& record) {
    return decimal(record.wins) + "\u2013" + decimal(record.draws) + "\u2013" + decimal(record.losses);
}

Sentence longSentence(const AppRecord& record, const std::string& against) {
    return Sentence::of("%1 against %2: ", {record.name, against}) +
           Sentence::words(counted(record.wins, "win") + ", " + counted(record.draws, "draw") + ", " +
                           counted(record.losses, "loss"));
}

Line line(const AppRecords& records, const std::string& against, const EmojiOf& emojiOf) {
    Line result;
    for (const AppRecord& record : records.games) {
        const std::string label = emojiOf(records.app, record.game).value_or(OutsideText::bytes(record.name));
        // Separators go before each record but the first, so none trails. Without records both
        // parts stay empty.
        if (!result.text.sent().empty()) {
            result.text += " \u00B7 ";
            result.help += "\n";
        }
        result.text += Sentence::outside(label) + Sentence::words(" " + shortScore(record));
        result.help += longSentence(record, against);
    }
    return result;
}

Line row(const AppRecords& records, const std::string& against, const AppNameOf& appNameOf,
         const EmojiOf& emojiOf) {
    Line made = line(records, against, emojiOf);
    // The right side is complete before the assignment, so made.text still holds the scores when
    // it is appended to the new opening.
    made.text = Sentence::of("You vs %1 on %2: ", {against, appNameOf(records.app).value_or(records.app)}) +=
        made.text;
    return made;
}

} // namespace velmorin::HeadToHead
