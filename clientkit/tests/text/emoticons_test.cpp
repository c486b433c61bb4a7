#include "clientkit/text/emoticons.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(EmoticonsApply, WholeWordsOnly) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {":-)", "\U0001F642"},
        {"well :-) then", "well \U0001F642 then"},
        {":D!!", "\U0001F604!!"},
        {"<3.", "\u2764\uFE0F."},
        {"XD xD xd", "\U0001F606 \U0001F606 xd"},
        // Glued to a letter, a bracket or a character outside ". , ! ?": left alone.
        {"a:-) :-)a (:-) :-)) :-);", "a:-) :-)a (:-) :-)) :-);"},
        // Only trailing punctuation: the word stays whatever its length.
        {". !? ...,!?", ". !? ...,!?"},
        // White space of every kind survives exactly and ends words.
        {"\t:)\n:(\r\n", "\t\U0001F642\n\U0001F641\r\n"},
        {":)\u00A0:(\u2028;)", "\U0001F642\u00A0\U0001F641\u2028\U0001F609"},
        // A combining mark makes ")" another character.
        {":)\u0301", ":)\u0301"},
        // The longest emoticon with any trailing punctuation still counts; a longer word never does.
        {"O:-)!!!", "\U0001F607!!!"},
        {"xO:-)!", "xO:-)!"},
        {"O:-)\u0301!", "O:-)\u0301!"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Emoticons::apply(c.text), c.shown) << c.text;
    }
}

} // namespace
} // namespace velmorin
