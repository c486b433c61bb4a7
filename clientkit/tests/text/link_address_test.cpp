#include "clientkit/text/link_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorin {
namespace {

// The quick answer for plain links must be the full reading's answer: each host here is near the
// line between what the quick answer takes and what it leaves to the reading, and either side of a
// port, user, literal or escape.
TEST(LinkAddress, IsAddressSaysWhatTheFullReadingSays) {
    const std::string links[] = {
        "https://www.a",
        "HTTPS://WWW.A.ORG",
        "http://a.org/",
        "http://a.org?q=1",
        "http://a.org#f#g",
        "http://a.org/x[y]{z}|%zz%41\"<>\\^`",
        "http://a.org/\xC3\xA9/\x01",
        "http://a-b_c~d.e!$&'()*+,;=f",
        "http://1.2.3.4",
        "http://1.2.3.999",
        "http://999.999.999.999",
        "http://1.2.3.4.5",
        "http://1.2.3.4x",
        "http://1.2.3.4-a/",
        "http://1a.org",
        "http://a1.2.3.4.5",
        "http://0x7f.1",
        "http://a..b",
        "http://.",
        "http://a.org:",
        "http://a.org:80",
        "http://a.org:80/x",
        "http://a.org:x",
        "http://a.org:80:80",
        "http://u@a.org",
        "http://u@v@a.org",
        "http://u:p@a.org/",
        "http://[::1]/",
        "http://[::1",
        "http://a]b",
        "http://a%41.org",
        "http://a%4",
        "http://a%zz.org",
        "http://b\xC3\xBC"
        "cher.de",
        "http://\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.co.il/",
        "http://a\"b",
        "http://a<b>",
        "http://a{b}",
        "http://a\x7F"
        "b",
        "http:///x",
        "http://",
        "http:/a.org",
        "https://www.",
        "https://www.a/x?#y",
    };
    for (const std::string& link : links) {
        EXPECT_EQ(isAddress(link), readLink(link).has_value()) << link;
    }
}

} // namespace
} // namespace velmorin
