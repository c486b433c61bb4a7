// The canvases a HEIF file's grid and overlay items declare, read from hand-made boxes for the layouts
// heif-enc doesn't write (an overlay, 32-bit fields, data in the file rather than in 'idat') and for
// boxes that lie.
#include "clientkit/pictures/heif_canvas.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmorin {
namespace {

// A number as `bytes` big-endian bytes.
std::string big(uint64_t value, int bytes) {
    std::string out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}
// Boxes as bytes: a size, a type and a body.
std::string box(std::string_view type, const std::string& body) {
    return big(body.size() + 8, 4) + std::string(type) + body;
}
// One item entry (version 2) of the given type.
std::string infe(uint16_t id, std::string_view type) {
    return box("infe", big(2, 1) + big(0, 3) + big(id, 2) + big(0, 2) + std::string(type));
}
// A file whose meta lists one item of `type` whose data is `data`, in 'idat' (method 1) or after the
// boxes in the file (method 0), at `shift` bytes further than it really is.
std::string fileWith(std::string_view type, const std::string& data, int method, uint64_t shift = 0) {
    const std::string iinf = box("iinf", big(0, 4) + big(1, 2) + infe(1, type));
    const auto iloc = [&](uint64_t offset) {
        // Version 1: offset and length of 4 bytes, base of 0, one extent.
        return box("iloc", big(1, 1) + big(0, 3) + big(0x44, 1) + big(0, 1) + big(1, 2) + big(1, 2) +
                               big(static_cast<uint64_t>(method), 2) + big(0, 2) + big(1, 2) +
                               big(offset + shift, 4) + big(data.size(), 4));
    };
    const std::string idat = method == 1 ? box("idat", data) : std::string();
    const std::string ftyp = box("ftyp", "heic" + big(0, 4) + "mif1heic");
    const auto build = [&](uint64_t offset) {
        return ftyp + box("meta", big(0, 4) + iinf + iloc(offset) + idat);
    };
    const std::string head = build(0);
    return method == 1 ? head : build(head.size()) + data;
}

TEST(HeifCanvas, TheReaderFindsGridsAndOverlaysWhereverTheirDataLies) {
    struct Case {
        const char* what;
        std::string file;
        std::optional<uint64_t> largest;
    };
    // Version, flags (1: 32-bit fields), rows and columns less one, width, height.
    const std::string grid16 = big(0, 1) + big(0, 1) + big(0, 2) + big(3000, 2) + big(2000, 2);
    // Version, flags, four 16-bit fill values, width, height.
    const std::string overlay32 = big(0, 1) + big(1, 1) + big(0, 8) + big(100000, 4) + big(70000, 4);
    const Case cases[] = {
        {"a grid in idat", fileWith("grid", grid16, 1), 3000U * 2000U},
        {"a grid in the file", fileWith("grid", grid16, 0), 3000U * 2000U},
        {"an overlay with 32-bit fields", fileWith("iovl", overlay32, 1), 100000ULL * 70000ULL},
        {"a coded image only", fileWith("hvc1", "anything", 1), 0},
        {"a grid whose data lies past the end", fileWith("grid", grid16, 0, 1000), std::nullopt},
        {"a grid whose data is cut short", fileWith("grid", grid16.substr(0, 6), 1), std::nullopt},
        {"no boxes at all", "not a heif file", 0},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(HeifCanvas::largestDerived(one.file), one.largest) << one.what;
    }
    // Any cut of the file ends in an answer, never a read past it.
    const std::string whole = fileWith("iovl", overlay32, 1);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        (void)HeifCanvas::largestDerived(std::string_view(whole).substr(0, length));
    }
}

// A file whose 'iden' item 2 is made of item `to`, with item 1 of `type`.
std::string derivedFrom(std::string_view type, uint16_t to) {
    const std::string iinf = box("iinf", big(0, 4) + big(2, 2) + infe(1, type) + infe(2, "iden"));
    const std::string iref = box("iref", big(0, 4) + box("dimg", big(2, 2) + big(1, 2) + big(to, 2)));
    return box("ftyp", "heic" + big(0, 4) + "mif1heic") + box("meta", big(0, 4) + iinf + iref);
}

// The decoder ends the program on a derived picture made of something that isn't a picture: such a file
// reads as unbounded, so it is refused before decoding.
TEST(HeifCanvas, ADerivedPictureMadeOfAnythingButAPictureIsRefused) {
    EXPECT_EQ(HeifCanvas::largestDerived(derivedFrom("hvc1", 1)), 0U);
    EXPECT_EQ(HeifCanvas::largestDerived(derivedFrom("h)c1", 1)), std::nullopt)
        << "an item of no picture type";
    EXPECT_EQ(HeifCanvas::largestDerived(derivedFrom("hvc1", 7)), std::nullopt) << "an item that isn't there";
    const std::string whole = derivedFrom("hvc1", 1);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        (void)HeifCanvas::largestDerived(std::string_view(whole).substr(0, length));
    }
}

} // namespace
} // namespace velmorin
