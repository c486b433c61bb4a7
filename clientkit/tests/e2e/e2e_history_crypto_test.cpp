// History crypto: chunk and backup formats frozen by known answers and checked by python, the backup phrase
// against the independent BIP-39 implementation, and lenient reading of typed phrases.
#include "clientkit/e2e/history/bip39_words.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/encoding/base64.hpp"
#include "crypto/hash/digest.hpp"
#include "crypto/random/secure_random.hpp"

#include <functional>
#include <regex>

namespace velmorin {
namespace {

using namespace e2etest;
namespace H = E2EHistoryCrypto;

// Checks the stored formats of message history. Chunks are lists of received messages sealed under
// a history key with the chunk's id as associated data, and backups are that same kind of key
// wrapped under a 15-word phrase. Known answers pin the formats, random inputs are compared with
// independent implementations in both directions, and the rest covers lenient phrase reading and
// refusals. Opening a chunk throws on failure, while unwrapping a key or reading a phrase returns
// an empty optional. The byte runs built here serve as fixed keys and entropy, so counting(200,
// 32) is the bytes 200 to 231.
crypto::Bytes counting(uint8_t from, std::size_t count) {
    crypto::Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(from + i);
    }
    return out;
}

// The phrase for the entropy bytes 0 to 19. BIP-39 adds 5 checksum bits to those 160 bits, and 165
// bits make fifteen words of 11 bits.
const std::string knownPhrase =
    "abandon amount liar amount expire adjust cage candy arch gather drum bullet absurd math exhibit";

// Fills the optional proof too, so a round trip covers the nested record and not just the flat
// fields.
E2EReceived entry() {
    return E2EReceived{
        .id = "m1",
        .at = 1700000000000,
        .from = "alice",
        .fromNumber = 42,
        .with = "alice",
        .withNumber = 42,
        .text = "hi",
        .proof = ReportProof{
            .id = "m1", .at = 1, .payload = "cA==", .key = "aw==", .commitment = "Yw==", .stamp = "cw=="}};
}

// A word's position in the list is its 11-bit value, so a changed, missing or moved word would
// give existing phrases another meaning. The hash covers each word followed by a newline, the last
// one included.
TEST(BIP39Words, AreThePublishedList) {
    std::string text;
    for (std::string_view word : BIP39Words::english) {
        text += std::string(word) + "\n";
    }
    EXPECT_EQ(crypto::hexEncode(crypto::sha256(crypto::asBytes(text))),
              "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");
}

TEST(E2EHistoryCryptoKnownAnswers, ChunkAndWrappedKeyAreFrozen) {
    EXPECT_EQ(H::chunkLabel, "Velmorin history v1\n");
    EXPECT_EQ(H::backupLabel, "Velmorin history backup v1");
    // Sealed once by python with a fixed nonce; every device must keep opening such chunks and backups.
    const std::string chunk =
        "ZGVmZ2hpamtsbW5vE2D8Bw3LbK8JUm/"
        "Y6lVazXLyNjqnTpUAyLyOctnCySH3jGLsbnTpa5C9DVKfJ7jtIW+qywIjJQrA08Hnza2H52HivizsLV"
        "pp+ArBYWXvSZJGQj1czueh5KiYQqxZKWww4hjxG0lhmgnajraL12DajVAJuivzBOQISW6tzPo8SEZBTkrKfvTR";
    // The id has to be the one used when sealing, because it is authenticated together with the
    // label.
    const auto entries = H::openChunk(chunk, "1700000000000-ABCDEF01-a1b2c3", counting(0, 32));
    ASSERT_EQ(entries.size(), 1u);
    E2EReceived expected = entry();
    // The frozen chunk was sealed without a proof, so this also shows that an entry lacking one
    // still decodes.
    expected.proof.reset();
    EXPECT_EQ(entries[0], expected);
    const std::string wrapped =
        "ZGVmZ2hpamtsbW5vKAzmxAcn/uGI/GuLqwSlassbxOJv232MuRDBMaas0RvxWYYOtL9YxPuXE55CbuZv";
    EXPECT_EQ(H::unwrap(wrapped, knownPhrase), counting(200, 32));
    EXPECT_EQ(H::phrase(counting(0, 20)), knownPhrase);
    EXPECT_EQ(H::keyID(counting(0, 32)), "630dcd2966c43366");
}

TEST(E2EHistoryCryptoOracle, ChunksAndWrappedKeysOpenInPython) {
    const crypto::Bytes key = crypto::randomBytes(32);
    const crypto::Bytes historyKey = crypto::randomBytes(32);
    const std::string id =
        H::chunkID("0F8FAD5B-D9CB-469F-A165-70867728950E", E2EDate::fromUnixSeconds(1.7e9));
    const std::string sealed = H::sealChunk({entry(), entry()}, id, key);
    // Sealing the same entries under the same id and key twice must give different text, since a
    // repeated nonce would break AES-GCM.
    EXPECT_NE(sealed, H::sealChunk({entry(), entry()}, id, key));
    const std::string empty = H::sealChunk({}, id, key);
    const crypto::Bytes entropy = crypto::randomBytes(20);
    const std::string wrapped = H::wrap(historyKey, H::phrase(entropy));
    // 32 key bytes plus 28 more, the size of an AES-GCM nonce (12) and tag (16).
    EXPECT_EQ(crypto::base64Decode(wrapped)->size(), 60u);
    // Answers come back in the order of the requests. Python gets the raw entropy for the unwrap,
    // not the words, so the key derivation is compared apart from phrase reading.
    const auto answers =
        askPythonOracle({request("chunk-open", {bytesOf(sealed), bytesOf(id), key}),
                         request("chunk-open", {bytesOf(empty), bytesOf(id), key}),
                         request("unwrap", {bytesOf(wrapped), entropy}), request("key-id", {key}),
                         request("chunk-record-keys", {bytesOf(sealed), bytesOf(id), key})});
    EXPECT_EQ(E2EReceived::decodedList(textOf(answers[0][0])), (std::vector{entry(), entry()}));
    // The stored names, as python reads them: a renamed field would strand every other device's chunks.
    const std::string keys = "at,from,fromNumber,id,mine,proof,text,with,withNumber";
    // One answer per entry, and two entries were sealed. On a mismatch the oracle's own text is
    // printed.
    ASSERT_EQ(answers[4].size(), 2u) << textOf(answers[4][0]);
    EXPECT_EQ(textOf(answers[4][0]), keys);
    EXPECT_EQ(textOf(answers[4][1]), keys);
    EXPECT_EQ(textOf(answers[1][0]), "[]");
    EXPECT_EQ(answers[2][0], historyKey);
    EXPECT_EQ(textOf(answers[3][0]), H::keyID(key));
}

TEST(E2EHistoryCryptoOracle, PhrasesMatchBIP39BothWays) {
    // All-zero and all-one entropy reach both ends of the word list: the first fourteen words are
    // then the first or the last word, and only the fifteenth mixes in checksum bits.
    std::vector<crypto::Bytes> entropies{crypto::Bytes(20, 0), crypto::Bytes(20, 0xff)};
    for (int i = 0; i < 30; ++i) {
        entropies.push_back(crypto::randomBytes(20));
    }
    std::vector<std::string> requests;
    for (const auto& entropy : entropies) {
        requests.push_back(request("bip39-phrase", {entropy}));
    }
    // All 32 phrases go in one batch, so answers[i] belongs to entropies[i].
    const auto answers = askOracle(requests);
    for (std::size_t i = 0; i < entropies.size(); ++i) {
        const std::string expected = textOf(answers[i][0]);
        EXPECT_EQ(H::phrase(entropies[i]), expected);
        EXPECT_EQ(H::entropy(expected), entropies[i]);
        EXPECT_EQ(H::normalized(expected), expected);
    }
    // A fresh phrase is one the independent implementation accepts.
    const std::string fresh = H::newPhrase();
    const auto check = askOracle({request("bip39-entropy", {bytesOf(fresh)})});
    EXPECT_EQ(check[0][0], H::entropy(fresh));
}

TEST(E2EHistoryCrypto, TypedPhrasesReadLeniently) {
    const crypto::Bytes entropy = counting(0, 20);
    // The same phrase in capitals, with mixed spaces and punctuation, with numbering, and cut to
    // four letters. The last one also has "expired", which is longer than the list word. All must
    // give the same entropy and normalize to the plain lower-case form.
    const std::vector<std::string> spellings{
        "ABANDON AMOUNT LIAR AMOUNT EXPIRE ADJUST CAGE CANDY ARCH GATHER DRUM BULLET ABSURD MATH EXHIBIT",
        "abandon  amount\nliar\tamount, expire, adjust cage candy arch gather drum bullet absurd math "
        "exhibit.",
        "1. abandon 2. amount 3. liar 4. amount 5. expire 6. adjust 7. cage 8. candy 9. arch 10. gather 11. "
        "drum "
        "12. bullet 13. absurd 14. math 15. exhibit",
        "aban amou liar amount expired adju cage cand arch gath drum bull absu math exhi",
    };
    for (const std::string& typed : spellings) {
        EXPECT_EQ(H::entropy(typed), entropy) << typed;
        EXPECT_EQ(H::normalized(typed), knownPhrase) << typed;
    }
    // Sixteen words here and fourteen on the next line: the count must be exactly fifteen, with
    // nothing ignored or filled in.
    EXPECT_FALSE(H::entropy(knownPhrase + " zoo"));
    EXPECT_FALSE(H::entropy(knownPhrase.substr(0, knownPhrase.rfind(' '))));
    // Letters of another script join words instead of separating them, and a piece of them matches nothing.
    EXPECT_FALSE(H::entropy("abandonж" + knownPhrase.substr(8)));
    // substr(7) keeps the space after "abandon", so there are still fifteen pieces and the first
    // one matches nothing. The substr(8) above drops that space, which fuses two words and leaves
    // fourteen.
    EXPECT_FALSE(H::entropy("жжжж" + knownPhrase.substr(7)));
    EXPECT_EQ(H::entropy("abandonж" + knownPhrase.substr(7)), entropy) << "a list word with letters after it";
    // Swapping two words almost always breaks the checksum.
    EXPECT_FALSE(H::entropy("amount abandon" + knownPhrase.substr(14)));
}

TEST(E2EHistoryCrypto, WordMatching) {
    // A typed word may stop early once it has four letters ("aban") or run on past a list word
    // ("abandoned"), but "abanx" does neither and is refused despite its first four letters.
    // Shorter input such as "act" must match exactly. Spaces are not trimmed here; splitting the
    // phrase has to remove them first.
    const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases{
        {"abandon", "abandon"},   {"ABOUT", "about"},      {"aban", "abandon"},    {"abando", "abandon"},
        {"abandoned", "abandon"}, {"abanx", std::nullopt}, {"act", "act"},         {"ac", std::nullopt},
        {"zoo", "zoo"},           {"abc", std::nullopt},   {" act", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(H::wordMatching(typed), expected) << typed;
    }
}

TEST(E2EHistoryCrypto, WrappedKeysNeedTheRightPhrase) {
    const crypto::Bytes key = crypto::randomBytes(32);
    const std::string wrapped = H::wrap(key, knownPhrase);
    // Unwrapping reads the phrase as leniently as typing does, so capitals and four-letter forms
    // still lead to the same wrapping key.
    EXPECT_EQ(
        H::unwrap(wrapped, "ABAN AMOU LIAR AMOU EXPI ADJU CAGE CAND ARCH GATH DRUM BULL ABSU MATH EXHI"),
        key);
    // A valid phrase with the wrong entropy fails at the seal, whereas the next line fails before
    // any key can be derived.
    EXPECT_FALSE(H::unwrap(wrapped, H::newPhrase()));
    EXPECT_FALSE(H::unwrap(wrapped, "not a phrase"));
    EXPECT_FALSE(H::unwrap("@@@@", knownPhrase));
    std::string altered = wrapped;
    // Swapping between 'A' and 'B' guarantees a change and keeps the text valid base64, so the
    // refusal comes from the seal. Character 20 falls in byte 15 of the 60.
    altered[20] = altered[20] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(H::unwrap(altered, knownPhrase));
    // Wrapping throws instead of returning nothing: a key wrapped under an unreadable phrase could
    // never be recovered.
    EXPECT_TRUE(throwsE2E(E2EError::badKey, [&] { H::wrap(key, "abandon abandon"); }));
}

TEST(E2EHistoryCrypto, ChunksRefuseEverythingButTheirKeyAndID) {
    const crypto::Bytes key = crypto::randomBytes(32);
    const std::string sealed = H::sealChunk({entry()}, "id-1", key);
    EXPECT_EQ(H::openChunk(sealed, "id-1", key), std::vector{entry()});
    std::string altered = sealed;
    altered[30] = altered[30] == 'A' ? 'B' : 'A';
    // Every case must end in the same error, including the 16-byte key and the text that is not
    // base64, so callers have a single failure to handle.
    const std::vector<std::function<void()>> refusals{
        [&] { H::openChunk(sealed, "id-2", key); },
        [&] { H::openChunk(sealed, "id-1", crypto::randomBytes(32)); },
        [&] { H::openChunk(sealed, "id-1", crypto::randomBytes(16)); },
        [&] { H::openChunk(altered, "id-1", key); },
        [&] { H::openChunk("not base64!", "id-1", key); },
        [&] { H::openChunk("", "id-1", key); },
        // Authentic, but not a list of messages.
        [&] {
            // Sealed with the right key, label and id, so decryption succeeds and the refusal must
            // come from decoding the JSON, which is an object and not an array.
            H::openChunk(crypto::base64Encode(crypto::aesGcmSealCombined(
                             crypto::AesGcmKey(key), crypto::asBytes("{\"text\":1}"),
                             bytesOf(std::string(H::chunkLabel) + "id-1"))),
                         "id-1", key);
        },
    };
    for (std::size_t i = 0; i < refusals.size(); ++i) {
        EXPECT_TRUE(throwsE2E(E2EError::cannotDecrypt, refusals[i])) << i;
    }
}

TEST(E2EHistoryCrypto, ChunkIDs) {
    // The fraction .1239 tells truncation from rounding: the id must carry 123 milliseconds, not
    // 124.
    const E2EDate now = E2EDate::fromUnixSeconds(1700000000.1239);
    // Only the first eight letters and digits of the device id are used, followed by six random
    // hex digits. A device id without any, as on the next check, leaves the middle part empty and
    // so two hyphens in a row.
    const std::string id = H::chunkID("0F8FAD5B-D9CB-469F-A165-70867728950E", now);
    EXPECT_TRUE(std::regex_match(id, std::regex("1700000000123-0F8FAD5B-[0-9a-f]{6}"))) << id;
    EXPECT_TRUE(std::regex_match(H::chunkID("--..", now), std::regex("1700000000123--[0-9a-f]{6}")));
    // Letters and numbers of any script count; everything else is left out.
    EXPECT_TRUE(H::chunkID("é-ß7!", now).starts_with("1700000000123-éß7-"));
    // Same device and same millisecond: only the random ending keeps the two ids apart.
    EXPECT_NE(H::chunkID("A", now), H::chunkID("A", now));
}

} // namespace
} // namespace velmorin
