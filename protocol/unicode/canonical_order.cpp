#include "protocol/unicode/canonical_order.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin::unicode {
namespace {

bool allAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool canonicallyBefore(std::string_view a, std::string_view b) {
    // UTF-8's byte order is the order of its scalars; unsigned bytes compare so.
    const auto bytesBefore = [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
            return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
        });
    };
    if (allAscii(a) && allAscii(b)) {
        return bytesBefore(a, b);
    }
    return bytesBefore(nfc(a), nfc(b));
}

} // namespace velmorin::unicode
