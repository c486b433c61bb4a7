// The sealed format against python3-cryptography, and reading whole sealed files.
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "clientkit/tests/chatlogs/python_aead.hpp"
#include "crypto/encoding/base64.hpp"

namespace velmorin::testing {
namespace {

// Round-trips boxes between SealedLogs and Python, then tries altered boxes and whole file texts,
// and last has the log writer make a sealed file for Python to open. The key's raw bytes go
// through hexOf to pythonAead, so both sides work under one key. A box that fails gives no value
// from open, while read leaves it out and goes on.
std::vector<uint8_t> rawKey(const crypto::AesGcmKey& key) {
    return {key.bytes().begin(), key.bytes().end()};
}

TEST(SealedLogs, TheMarkerAndExtensionNeverChange) {
    // Every sealed file written so far begins with these bytes and authenticates every box with them.
    EXPECT_EQ(SealedLogs::marker, "Velmorin sealed log v1");
    EXPECT_EQ(SealedLogs::marker.size(), 22U);
    EXPECT_EQ(SealedLogs::fileExtension, "vlog");
}

TEST(SealedLogs, BoxesOpenOnBothSidesAndHaveTheirLength) {
    const crypto::AesGcmKey key = crypto::AesGcmKey::generate();
    const std::vector<std::string> texts{"", "x", "[09:05:03] Bob: hi there", "caf\u00E9 \U0001F600",
                                         std::string(1000, 'z')};
    std::vector<std::string> ours;
    for (const std::string& text : texts) {
        const auto box = SealedLogs::seal(text, key);
        ASSERT_TRUE(box);
        // A box is the Base64 of a 12-byte nonce, the ciphertext and a 16-byte tag, 28 bytes more
        // than the text. The 24-byte Bob line makes 52 bytes, so (52 + 2) / 3 = 18 groups of four,
        // 72 characters.
        EXPECT_EQ(box->size(), 4 * ((28 + text.size() + 2) / 3)) << text;
        EXPECT_EQ(SealedLogs::open(*box, key), text);
        ours.push_back(*box);
    }
    EXPECT_EQ(SealedLogs::seal("", key)->size(), 40U);
    EXPECT_NE(SealedLogs::seal("x", key), SealedLogs::seal("x", key));
    EXPECT_EQ(pythonAead("open", hexOf(rawKey(key)), ours), texts);
    for (const std::string& box :
         pythonAead("seal", hexOf(rawKey(key)), {"x", "[09:05:03] Bob: hi there", "caf\u00E9"})) {
        EXPECT_TRUE(SealedLogs::open(box, key)) << box;
    }
}

TEST(SealedLogs, OnlyAnUnalteredBoxUnderTheKeyAndMarkerOpens) {
    const crypto::AesGcmKey key = crypto::AesGcmKey::generate();
    const std::string box = *SealedLogs::seal("hello", key);
    // The key and text are right here, so only the different associated data can make this box
    // fail.
    const std::string otherData = crypto::base64Encode(
        crypto::aesGcmSealCombined(key, crypto::asBytes("hello"), crypto::asBytes("Velmorin sealed log v2")));
    std::string flipped = box;
    // Character 20 holds the top six bits of byte 15, past the 12-byte nonce and so in the
    // ciphertext. A or B keeps the Base64 valid, which leaves the tag to catch the change.
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
    // "AAAA" decodes to three bytes, fewer than a nonce. The last box authenticates, but its text
    // is the byte FF, which is not valid UTF-8.
    for (const std::string& line :
         {box + " ", " " + box, box.substr(0, 30), flipped, otherData, std::string("AAAA"),
          *SealedLogs::seal("hello", crypto::AesGcmKey::generate()),
          crypto::base64Encode(crypto::aesGcmSealCombined(key, crypto::asBytes("\xFF"),
                                                          crypto::asBytes(SealedLogs::marker)))}) {
        EXPECT_FALSE(SealedLogs::open(line, key)) << line;
    }
}

TEST(SealedLogs, ReadingAWholeFile) {
    const crypto::AesGcmKey key = crypto::AesGcmKey::generate();
    const std::string marker(SealedLogs::marker);
    const auto box = [&](const std::string& text) { return *SealedLogs::seal(text, key); };
    const std::string damaged = box("three").substr(0, 20);
    // Blank lines before the marker and between boxes add nothing, and the damaged box drops out
    // without ending the read. The sealed empty text does count, as the empty line before "four".
    EXPECT_EQ(SealedLogs::read("\n\n" + marker + "\n" + box("header") + "\n\n" + box("one") + "\n" + damaged +
                                   "\n" + box("") + "\n" + box("four") + "\n",
                               key),
              "header\none\n\nfour\n");
    EXPECT_EQ(SealedLogs::read(marker + "\n", key), "\n");
    EXPECT_EQ(
        SealedLogs::read(marker + "\n" + *SealedLogs::seal("x", crypto::AesGcmKey::generate()) + "\n", key),
        "\n");
    // No value means the text was not read as a sealed log at all, unlike the "\n" above for a
    // marker with no line that opens.
    EXPECT_EQ(SealedLogs::read(marker + " \n" + box("x") + "\n", key), std::nullopt);
    EXPECT_EQ(SealedLogs::read(box("x") + "\n" + marker + "\n", key), std::nullopt);
    EXPECT_EQ(SealedLogs::read("\n\n", key), std::nullopt);
    EXPECT_EQ(SealedLogs::read(marker + "\n" + box("x") + "\n", std::nullopt), std::nullopt);
}

using SealedLogFiles = ChatLogTest;

TEST_F(SealedLogFiles, PythonOpensEveryLineTheWriterSealed) {
    defaults->set(Transcripts::Keys::format, "encrypted");
    const Date at = localTime(2026, 3, 7, 9, 5, 3);
    const Transcripts::IM withBob{.me = "Ada", .buddy = "Bob"};
    logs->record(chatLine("Bob", "hi there", at), withBob);
    logs->record(chatLine("Bob", "two\nlines", at), withBob);
    logs->note("Bob signed off", withBob, at);
    logs->flush();
    const auto key = SealedLogs::key(false);
    ASSERT_TRUE(key);
    std::vector<std::string> lines = fileLines(imFile("Bob", at, true));
    ASSERT_EQ(lines.front(), SealedLogs::marker);
    lines.erase(lines.begin());
    // The header is sealed too, so three records give four boxes. The break in "two\nlines" stays
    // inside one box, with a tab after it.
    EXPECT_EQ(pythonAead("open", hexOf(rawKey(*key)), lines),
              (std::vector<std::string>{Transcripts::header(withBob, at), "[09:05:03] Bob: hi there",
                                        "[09:05:03] Bob: two\n\tlines", "[09:05:03] *** Bob signed off"}));
}

} // namespace
} // namespace velmorin::testing
