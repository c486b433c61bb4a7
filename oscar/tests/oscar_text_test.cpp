/*
 * Checks the conversions between the HTML and character sets used on the wire and the UTF-8 text
 * shown to the user. Most tests are tables of input and expected result for a single static
 * function of OSCARText, with no state between them. Text going out is escaped, wrapped and packed
 * into fragments, and text coming in takes the reverse path.
 */
#include "oscar/tests/test_bytes.hpp"
#include "oscar/text/oscar_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using test::hex;

struct PlainCase {
    std::string_view html;
    std::string_view plain;
};

TEST(OSCARText, PlainFromHTML) {
    const PlainCase cases[] = {
        {"  two  spaces stay ", "  two  spaces stay "},
        {"  word<br> ", "word"},
        {"<HTML><BODY><B>rock</B> &amp; <I>roll</I></BODY></HTML>", "rock & roll"},
        {"one<br>two", "one\ntwo"},
        {"one<BR/>two", "one\ntwo"},
        {"one</Br>two", "one\ntwo"},
        {"<p>one</p><P>two</P>", "one\ntwo"},
        {"<div>a</div>b", "a\nb"},
        {"<a href=\"http://x.org/Home\">home</a>", "home"},
        {"<a href='http://x.org'>site</a>", "site (http://x.org)"},
        {"<A HREF=http://x.org></A>", "http://x.org"},
        {"<a>plain</a>", "plain"},
        {"<a href=\"http://x.org/?a=1&amp;b=2\"></a>", "http://x.org/?a=1&amp;b=2"},
        {"</a>closing alone", "closing alone"},
        {"1 < 2", "1 < 2"},
        // A "<" after the last ">" stays; one before it opens a tag that runs to it.
        {"<b>x</b> 1 < 2", "x 1 < 2"},
        {"a < b <i>c</i>", "a c"},
        {"<<<", "<<<"},
        {"&bogus; &abcdefghi; &AMP;", "&bogus; &abcdefghi; &"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#xD800;", "&#xD800;"},
        {"a&nbsp;b &quot;&apos;&#39;&lt;&gt;", "a b \"''<>"},
        {"&#0;x", "&#0;x"},
        {"&#x110000;", "&#x110000;"},
        {"&#;&#x;", "&#;&#x;"},
        {"<font color=red>caf\xC3\xA9</font>", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCARText::plain(c.html), c.plain) << c.html;
    }
}

TEST(OSCARText, AttributeValues) {
    EXPECT_EQ(OSCARText::attribute("href", "a HREF=\"x y\""), "x y");
    EXPECT_EQ(OSCARText::attribute("href", "a href='unclosed"), "unclosed");
    EXPECT_EQ(OSCARText::attribute("href", "a href=bare next"), "bare");
    // An attribute with nothing after the equals sign gives an empty string, while one that is
    // absent gives no value. Callers can tell the two apart.
    EXPECT_EQ(OSCARText::attribute("href", "a href="), "");
    EXPECT_FALSE(OSCARText::attribute("href", "a title=x"));
}

TEST(OSCARText, HTMLFromPlainEscapes) {
    // Double quotes are escaped but single ones are not, and a line break becomes a BR.
    EXPECT_EQ(OSCARText::html("a<b & \"c\" 'd'\nnext"),
              "<HTML><BODY>a&lt;b &amp; &quot;c&quot; 'd'<BR>next</BODY></HTML>");
    EXPECT_EQ(OSCARText::escape("x>y"), "x&gt;y");
}

TEST(OSCARText, MessageFragmentsBothWays) {
    // The first five bytes are a fragment of their own. The text fragment's length, 6, covers 2
    // bytes of charset, 2 more and the 2 letters.
    const Bytes ascii = hex("05 01 00 01 01 01 01 00 06 00 00 00 00 68 69");
    const Bytes latin = hex("05 01 00 01 01 01 01 00 06 00 02 00 00 00 E9");
    // Charset 2 uses two bytes per unit, and a character beyond 0xFFFF takes two units, D83D and
    // DE00. The length is therefore 4 + 4 = 8.
    const Bytes astral = hex("05 01 00 01 01 01 01 00 08 00 02 00 00 D8 3D DE 00");
    EXPECT_EQ(OSCARText::messageFragments("hi"), ascii);
    EXPECT_EQ(OSCARText::messageFragments("\xC3\xA9"), latin);
    EXPECT_EQ(OSCARText::messageFragments("\xF0\x9F\x98\x80"), astral);
    EXPECT_EQ(OSCARText::messageText(ascii), "hi");
    EXPECT_EQ(OSCARText::messageText(latin), "\xC3\xA9");
    EXPECT_EQ(OSCARText::messageText(astral), "\xF0\x9F\x98\x80");
    // Charset 3 goes through the byte decoder.
    EXPECT_EQ(OSCARText::messageText(hex("01 01 00 05 00 03 00 00 E9")), "\xC3\xA9");
}

TEST(OSCARText, MessageTextErrors) {
    // The third case promises 9 bytes and has 5, and the last has a length of 3, too short for the
    // 4 bytes ahead of the text.
    const struct {
        Bytes fragments;
        std::string_view error;
    } cases[] = {
        {{}, "an IM with no text"},
        {hex("05 01 00 01 01"), "an IM with no text"},
        {hex("01 01 00 09 00 00 00 00 68"), "message ended early"},
        {hex("01 01 00"), "message ended early"},
        {hex("01 01 00 03 00 00 00"), "message ended early"},
    };
    for (const auto& c : cases) {
        try {
            OSCARText::messageText(c.fragments);
            // Reached only if messageText returns, since without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "expected " << c.error;
        } catch (const OSCARWireError& error) {
            EXPECT_EQ(error.description, c.error);
        }
    }
}

TEST(OSCARText, DecodesBytes) {
    // E9 alone isn't valid UTF-8, so it is read as a single-byte character. C3 A9 is valid and is
    // read as UTF-8, with the same result.
    EXPECT_EQ(OSCARText::decode(hex("E9")), "\xC3\xA9");
    EXPECT_EQ(OSCARText::decode(hex("C3 A9")), "\xC3\xA9");
    // With a width of 2 the odd last byte can't form a unit and is dropped.
    EXPECT_EQ(OSCARText::decode(hex("00 41 00"), 2), "A");
    // A first half without its partner becomes the replacement character, and the letter after it
    // survives. The literal is split because "\xBDA" would be read as one escape.
    EXPECT_EQ(OSCARText::decode(hex("D8 3D 00 41"), 2), "\xEF\xBF\xBD"
                                                        "A");
    EXPECT_EQ(OSCARText::decode(hex("DE 00"), 2), "\xEF\xBF\xBD");
}

} // namespace
} // namespace velmorin
