// Texts of a received frame are taken from the parsed line without a second UTF-8 check, which is sound
// only while the parser refuses exactly what the record coder would refuse. Each row is a text's raw
// bytes, placed in an instant message as they are.
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorin {
namespace {

TEST(FrameText, TheParserRefusesExactlyTheTextsThatAreNotUtf8) {
    const std::string rows[] = {
        "plain",
        "caf\xC3\xA9 \xF0\x9F\x8D\x95", // two- and four-byte sequences
        "\xEF\xBF\xBE\xF4\x8F\xBF\xBF", // noncharacters are still UTF-8
        "\\ud83c\\udf55",               // an escaped surrogate pair
        "\xC3\x28",                     // a lead byte without its continuation
        "\x80",                         // a lone continuation byte
        "\xC0\xAF",                     // an overlong "/"
        "\xE0\x80\xAF",                 // an overlong three-byte form
        "\xED\xA0\x80",                 // an encoded surrogate
        "\xF4\x90\x80\x80",             // above U+10FFFF
        "\xF8\x88\x80\x80\x80",         // a five-byte form
        "\xE2\x82",                     // cut short
        "\\ud800",                      // an escaped lone surrogate
    };
    for (const std::string& text : rows) {
        const std::string line = R"({"im":{"to":"a","text":")" + text + R"("},"id":1})";
        const bool escaped = text.starts_with('\\');
        const bool valid = escaped ? text != "\\ud800" : unicode::isValidUtf8(text);
        try {
            const auto frame = LineCodec::decodeClientFrame(line);
            EXPECT_TRUE(valid) << line;
            if (!escaped) {
                EXPECT_EQ(std::get<client::Im>(frame.message).text, text);
            }
        } catch (const FrameError& error) {
            EXPECT_FALSE(valid) << line << ": " << error.what();
        }
    }
}

} // namespace
} // namespace velmorin
