/*
 * Checks the byte formats of the OSCAR wire code from the outside in: FLAP frames, the SNACs they
 * carry, the reader and writer for numbers, strings and TLVs, and the feedbag items and user infos
 * built on those. Inputs are written as hex so that each length field can be checked by eye. Short
 * input has to end in an error or an empty result, and data too big for its length field is either
 * cut or refused.
 */
#include "oscar/oscar.hpp"
#include "oscar/tests/test_bytes.hpp"
#include "oscar/wire/feedbag_item.hpp"
#include "oscar/wire/flap.hpp"
#include "oscar/wire/snac.hpp"
#include "oscar/wire/user_info.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using test::hex;

// Catches the one error type; another exception leaves here and fails the test. FAIL returns from
// this helper alone, so the calling test goes on.
void expectWireError(const std::function<void()>& action, std::string_view description) {
    try {
        action();
        FAIL() << "expected " << description;
    } catch (const OSCARWireError& error) {
        EXPECT_EQ(error.description, description);
    }
}

TEST(FLAPDecoder, CutsFramesFromChunksAndRejectsAStreamWithoutTheMarker) {
    FLAPDecoder garbage;
    // A frame header is 6 bytes, so with 5 the decoder still waits, though the first byte is
    // already wrong. The sixth lets it judge, and the error comes again on each later call.
    garbage.append(hex("01 02 03 04 05"));
    EXPECT_FALSE(garbage.next());
    garbage.append(hex("06"));
    expectWireError([&] { garbage.next(); }, "not an OSCAR server");
    expectWireError([&] { garbage.next(); }, "not an OSCAR server");

    FLAPDecoder decoder;
    decoder.append(hex("2A 05 00 01 00 00  2A 09 00 02 00 02 AA BB"));
    EXPECT_EQ(decoder.next(), (FLAPFrame{5, 1, {}}));
    const auto second = decoder.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (FLAPFrame{9, 2, hex("AA BB")}));
    // The decoder handed on a frame of channel 9 as it came; matching the number to a known
    // channel is a separate step, which has none for 9.
    EXPECT_FALSE(FLAPFrame::channelFrom(9));
    EXPECT_FALSE(FLAPFrame::channelFrom(0));
    EXPECT_EQ(FLAPFrame::channelFrom(4), FLAPFrame::Channel::signOff);
    EXPECT_FALSE(decoder.next());

    // One frame in three chunks: half a header, the rest of it with the first of 3 payload bytes,
    // then the last two.
    decoder.append(hex("2A 02 00"));
    EXPECT_FALSE(decoder.next());
    decoder.append(hex("03 00 03 01"));
    EXPECT_FALSE(decoder.next());
    decoder.append(hex("02 03"));
    EXPECT_EQ(decoder.next(), (FLAPFrame{2, 3, hex("01 02 03")}));
}

TEST(FLAPFrame, EncodesHeaderAndPayload) {
    EXPECT_EQ((FLAPFrame{2, 0x1234, hex("01 02")}.encoded()), hex("2A 02 12 34 00 02 01 02"));
    // The length field has 16 bits, so 65536 would wrap to 0; 65535 is the most a payload can
    // hold.
    EXPECT_THROW((FLAPFrame{2, 0, Bytes(65536)}.encoded()), std::length_error);
}

TEST(SNAC, SkipsTheExtraBlockAndFailsWhenShort) {
    // The flag 0x8000 says that a block with its own length stands before the data: 0002 and AAAA
    // are skipped, and 0102 is left.
    const SNAC parsed = SNAC::parse(hex("0004 0007 8000 00000009 0002 AAAA 0102"));
    EXPECT_EQ(parsed, SNAC(4, 7, 0x8000, 9, hex("0102")));
    expectWireError([] { SNAC::parse(hex("0004 0007 8000 00000009 00")); }, "message ended early");
    expectWireError([] { SNAC::parse(hex("0004 0007 0000 000000")); }, "message ended early");
    // Encoding copies the flags but writes no such block, so the data follows the request number
    // directly.
    EXPECT_EQ(SNAC(1, 2, 0x8000, 0x01020304, hex("FF")).encoded(), hex("0001 0002 8000 01020304 FF"));
}

TEST(OSCARReader, ReadsNumbersStringsAndTheThreeTLVListForms) {
    OSCARReader reader(hex("01 0203 04050607 08090A0B0C0D0E0F 02 6869 0001 41"));
    EXPECT_EQ(reader.u8(), 1);
    EXPECT_EQ(reader.u16(), 0x0203);
    EXPECT_EQ(reader.u32(), 0x04050607u);
    EXPECT_EQ(reader.u64(), 0x08090A0B0C0D0E0Full);
    EXPECT_EQ(reader.string8(), "hi");
    EXPECT_EQ(reader.string16(), "A");
    EXPECT_TRUE(reader.isAtEnd());
    EXPECT_EQ(reader.rest(), Bytes{});

    OSCARReader shortTake(hex("01 02"));
    // A take that fails moves nothing, as the offset below shows, so the bytes can still be read
    // another way.
    EXPECT_THROW(shortTake.take(3), OSCARWireError);
    EXPECT_THROW(shortTake.take(-1), OSCARWireError);
    EXPECT_EQ(shortTake.offset(), 0u);

    // A count of 3 with data for only 2 TLVs.
    expectWireError([] { OSCARReader(hex("0003 0001 0000 0002 0001 FF")).tlvBlock(); },
                    "message ended early");
    // A length that covers one and a half TLVs, even with more bytes after the block.
    expectWireError([] { OSCARReader(hex("0006 0001 0000 0002 0001 FF FF")).tlvLBlock(); },
                    "message ended early");
    // This form counts bytes, not TLVs: 5 covers the one TLV of 4 + 1 bytes, and the reader stops
    // right after it, at 0009.
    OSCARReader lblock(hex("0005 0001 0001 FF 0009"));
    EXPECT_EQ(lblock.tlvLBlock(), (TLVs{TLV(1, hex("FF"))}));
    EXPECT_EQ(lblock.u16(), 9);
    EXPECT_EQ(OSCARReader(hex("0000")).tlvBlock(), TLVs{});
}

TEST(OSCARWriter, CutsStringsAndTLVsToTheirLengthFields) {
    const std::string long300(300, 'x');
    const Bytes written = OSCARWriter().string8(long300).bytes;
    // One length byte and the 255 characters it can count; the other 45 are cut.
    ASSERT_EQ(written.size(), 256u);
    EXPECT_EQ(written[0], 255);
    const Bytes tlv = OSCARWriter().tlv(TLV(7, Bytes(70000, 1))).bytes;
    EXPECT_EQ(tlv.size(), 4u + 65535u);
    EXPECT_EQ(tlv[2], 0xFF);
    EXPECT_EQ(
        OSCARWriter().u64(0x0102030405060708ull).tlvBlock({TLV::u8(1, 9)}).tlvLBlock({TLV::u16(2, 3)}).bytes,
        hex("0102030405060708 0001 0001 0001 09 0006 0002 0002 0003"));
    // The two TLVs need 65539 + 4 bytes. A block is refused when it is too long, where a single
    // TLV is cut.
    EXPECT_THROW(OSCARWriter().tlvLBlock({TLV(1, Bytes(65535)), TLV(2, {})}), std::length_error);
}

TEST(TLVLookups, UseTheFirstTLVAndNeedEnoughBytes) {
    const TLVs list{TLV(1, hex("0102 03")), TLV(2, hex("05")), TLV(1, hex("FFFF")),
                    TLV::string(3, "h\xC3\xA9")};
    // The first TLV of type 1 has 3 bytes: enough for a u16, which takes the first two, and too
    // few for the u32 below.
    EXPECT_EQ(tlvs::u16(list, 1), 0x0102);
    EXPECT_FALSE(tlvs::u16(list, 2));
    EXPECT_EQ(tlvs::u8(list, 2), 5);
    EXPECT_FALSE(tlvs::u32(list, 1));
    EXPECT_FALSE(tlvs::has(list, 9));
    EXPECT_EQ(tlvs::string(list, 3), "h\xC3\xA9");
}

TEST(FeedbagItem, RoundTripsAndRewritesTheOrderAttributeAtTheEnd) {
    FeedbagItem item{"Friends",
                     5,
                     0,
                     OSCAR::Feedbag::classGroup,
                     {TLV(200, hex("0001")), TLV(0x131, hex("AA")), TLV(200, hex("0002"))}};
    EXPECT_EQ(item.order(), std::vector<uint16_t>{1});
    // Both old order attributes go and a single new one is added at the end, so the other
    // attribute moves to the front.
    item.setOrder({3, 4});
    EXPECT_EQ(item.attributes, (TLVs{TLV(0x131, hex("AA")), TLV(200, hex("0003 0004"))}));
    // An odd byte after the last whole number is ignored.
    EXPECT_EQ((FeedbagItem{"", 0, 0, 1, {TLV(200, hex("0001 02"))}}.order()), std::vector<uint16_t>{1});

    OSCARWriter writer;
    item.write(writer);
    // 000D is the attributes' length in bytes: 4 + 1 for the first and 4 + 4 for the order.
    EXPECT_EQ(writer.bytes, hex("0007 467269656E6473 0005 0000 0001 000D 0131 0001 AA 00C8 0004 0003 0004"));
    OSCARReader reader(writer.bytes);
    EXPECT_EQ(FeedbagItem::read(reader), item);
}

OSCARUserInfo infoWith(TLVs list) {
    return OSCARUserInfo{"bob", 0, std::move(list)};
}

TEST(OSCARUserInfo, DerivesFlagsIdleSignOnAndIconHash) {
    // 0x00A0 is 0x80 and 0x20 together, so one TLV sets both flags.
    const auto away = infoWith({TLV::u16(1, 0x00A0), TLV::u16(4, 12), TLV::u32(3, 1000)});
    EXPECT_TRUE(away.isAway());
    EXPECT_TRUE(away.isMobile());
    EXPECT_EQ(away.idleMinutes(), 12);
    EXPECT_EQ(away.signOnTime(), std::chrono::system_clock::time_point(std::chrono::seconds(1000)));
    // Flags one byte short read as 0 and a time one byte short as none; an idle count of 0 means
    // not idle.
    const auto bare = infoWith({TLV(1, hex("00")), TLV::u16(4, 0), TLV(3, hex("000001"))});
    EXPECT_FALSE(bare.isAway());
    EXPECT_EQ(bare.flags(), 0);
    EXPECT_FALSE(bare.idleMinutes());
    EXPECT_FALSE(bare.signOnTime());

    // A clear hash of type 1, another type, then the usable one.
    const auto icons =
        infoWith({TLV(0x1D, hex("0001 00 05 0201D20472  0002 01 02 AAAA  0001 01 03 010203"))});
    // Each entry is a two-byte type, a flag byte, a length byte and the hash. The first has flag
    // 00, the second is type 2, so the third is taken.
    EXPECT_EQ(icons.iconHash(), hex("010203"));
    // The length says 5 and 2 bytes follow, so the entry gives no hash and throws nothing.
    EXPECT_FALSE(infoWith({TLV(0x1D, hex("0001 01 05 0102"))}).iconHash());
    EXPECT_FALSE(infoWith({TLV(0x1D, hex("0001 00"))}).iconHash());

    OSCARWriter writer;
    away.write(writer);
    OSCARReader reader(writer.bytes);
    EXPECT_EQ(OSCARUserInfo::read(reader), away);
}

} // namespace
} // namespace velmorin
