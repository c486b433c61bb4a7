#include "protocol/records/web_address.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(WebAddress, AcceptsOnlyWebAddressesWithAHost) {
    const struct {
        const char* text;
        bool https;
        bool http;
    } cases[] = {
        {"https://cdn.example/icons/a.png", true, true},
        {"HTTPS://CDN.example:8443/a.png?size=2#x", true, true},
        {"https://[::1]/a.png", true, true},
        {"http://cdn.example/a.png", false, true},
        {"file:///etc/passwd", false, false},
        {"file://host/share/a.png", false, false},
        {"ftp://cdn.example/a.png", false, false},
        {"javascript:alert(1)", false, false},
        {"data:image/png;base64,AAAA", false, false},
        {"velmorin://gallery/abcd2345", false, false},
        {"https:a.png", false, false},
        {"https:///a.png", false, false},
        {"//cdn.example/a.png", false, false},
        {"/icons/a.png", false, false},
        {"https://user:secret@cdn.example/a.png", false, false},
        {"https://cdn.example/a b.png", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWebAddress(c.text), c.https) << c.text;
        EXPECT_EQ(isWebAddress(c.text, WebSchemes::httpOrHttps), c.http) << c.text;
    }
}

} // namespace
} // namespace velmorin
