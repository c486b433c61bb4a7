/*
 * Checks what becomes of a link someone opens: it is dropped, opened at once or asked about, and
 * in the last case a title and a message make up the question. The outcome depends on the link's
 * scheme and on whether its host is that of the given server. The title shows only the host, while
 * the message shows the link itself, shortened if long, above a warning that depends on the
 * scheme.
 */
#include "clientkit/text/link_warning_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using LinkWarningText::Outcome;

TEST(LinkWarningTextOutcome, DropsNonWebLinksOpensTheServersSecurePagesAndAsksForTheRest) {
    const std::optional<std::string> server = "h.example:5190";
    struct Case {
        std::string link;
        std::optional<std::string> server;
        Outcome outcome;
    };
    const Case cases[] = {
        {"www.h.example", server, Outcome::dropped},
        {"mailto:ada@h.example", server, Outcome::dropped},
        {"file:///etc/passwd", server, Outcome::dropped},
        {"velmorin://room/lobby", server, Outcome::dropped},
        {"javascript:alert(1)", server, Outcome::dropped},
        {"https://[zz/", server, Outcome::dropped},
        {"HTTPS://H.EXAMPLE:8443/any/path?x#y", server, Outcome::openedAtOnce},
        {"https://ada@h.example/", server, Outcome::openedAtOnce},
        {"Http://h.example/", server, Outcome::asked},
        {"http://h.example", server, Outcome::asked},
        {"https://sub.h.example/", server, Outcome::asked},
        {"https://h.example./", server, Outcome::asked},
        {"https://h.example@evil.example/", server, Outcome::asked},
        {"https://h.example/", std::nullopt, Outcome::asked},
        // Kept as the rule says: the host of an IPv6 server is read as its first piece before a ":",
        // so its pages always ask. Safe, only one more question.
        {"https://[::1]:5190/", "::1:5190", Outcome::asked},
        {"https://[::1]/", "[::1]:5190", Outcome::asked},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkWarningText::outcome(c.link, c.server), c.outcome) << c.link;
    }
    // Empty pieces between colons are skipped, so ":h.example:" still yields h.example, while
    // ":::" yields no host and matches nothing.
    EXPECT_TRUE(LinkWarningText::isServerPage("https://h.example", ":h.example:"));
    EXPECT_FALSE(LinkWarningText::isServerPage("https://h.example", ":::"));
}

TEST(LinkWarningTextTitle, TheHostAsWrittenOrThisLink) {
    EXPECT_EQ(LinkWarningText::title("https://Example.COM:8443/path"), "Open Example.COM?");
    EXPECT_EQ(LinkWarningText::title("https://b%C3%BCcher.example/"), "Open b%C3%BCcher.example?");
    // A host typed with a plain letter is shown by its UTF-8 escapes, the same as the link that
    // was already escaped.
    EXPECT_EQ(LinkWarningText::title("https://b\u00FCcher.example/"), "Open b%C3%BCcher.example?");
    EXPECT_EQ(LinkWarningText::title("https:///path"), "Open this link?");
    EXPECT_EQ(LinkWarningText::title("mailto:ada@h.example"), "Open this link?");
}

TEST(LinkWarningTextMessage, TheLinkCutAfter200CharactersThenTheWarning) {
    EXPECT_EQ(
        LinkWarningText::message("http://a.example/x"),
        "http://a.example/x\n\nThis link leaves Velmorin. It isn't a secure (https) page. Only open links "
        "from people you trust, and don't sign in or give your password on a page a link took you to.");
    EXPECT_EQ(
        LinkWarningText::message("HTTPS://a.example/"),
        "HTTPS://a.example/\n\nThis link leaves Velmorin. Only open links from people you trust, and don't "
        "sign in or give your password on a page a link took you to.");

    // The start has 18 characters and each thumb counts as one, though it is two code points, so
    // the loop fills the text to exactly shownLength characters: 182 thumbs for a length of 200.
    const std::string start = "https://a.example/";
    std::string thumbs;
    for (std::size_t i = start.size(); i < LinkWarningText::shownLength; ++i) {
        thumbs += "\U0001F44D\U0001F3FD";
    }
    const std::string whole = start + thumbs;
    const std::string longer = whole + "x";
    EXPECT_TRUE(LinkWarningText::message(whole).starts_with(whole + "\n\n"));
    // One character over the limit brings the ellipsis; a text of exactly the limit is shown
    // whole.
    EXPECT_TRUE(LinkWarningText::message(longer).starts_with(whole + "\u2026\n\n"));
}

} // namespace
} // namespace velmorin
