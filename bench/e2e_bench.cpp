// What end-to-end encryption costs on every sent and received IM and on each redraw of a conversation's
// details (the safety number), beside the raw primitives it is built from.
#include "clientkit/e2e/safety/e2e_safety_number.hpp"
#include "clientkit/tests/e2e/e2e_conversation_fixture.hpp"
#include "crypto/aead/aes_gcm.hpp"
#include "crypto/kdf/hkdf.hpp"
#include "crypto/pq/ml_dsa_65.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/random/secure_random.hpp"
#include "crypto/sign/ed25519.hpp"

#include <benchmark/benchmark.h>

namespace velmorin {
namespace {

using namespace e2etest;

// Alice on two devices writes to Bob on three; every session is already started, as in a running chat.
struct TwoPlusThree {
    // Order matters here because benchmarks pick devices by index: 0 and 1 are Alice's A1 and A2,
    // and 2, 3 and 4 are Bob's B1, B2 and B3.
    std::vector<Phone> phones;
    Directory directory;
    // Each sender's own fetch of everyone's keys, so no one-time prekey is handed out twice.
    std::vector<std::vector<E2EDevice::Recipient>> keys;

    TwoPlusThree() {
        for (const char* id : {"A1", "A2"}) {
            phones.push_back({42, "alice", E2EDevice::make(id, conversationStart)});
        }
        for (const char* id : {"B1", "B2", "B3"}) {
            phones.push_back({77, "bob", E2EDevice::make(id, conversationStart)});
        }
        // Every device is published before the first fetch below, so each sender's fetch finds the
        // devices of both accounts, its own account's other device among them.
        for (const Phone& phone : phones) {
            directory.publish(phone);
        }
        // One message from every device starts every session.
        for (std::size_t i = 0; i < phones.size(); ++i) {
            // The keys at index i must be in place before exchange(i), since seal(i) reads
            // keys[i]. With five devices the loop makes five sends and 5 × 4 = 20 opens.
            keys.push_back(directory.fetch({77, 42}));
            exchange(i);
        }
    }

    // Seals one IM from the device at this index, using the keys that device fetched at the start.
    // It changes the sender's state, so a repeated call is the next message of the running
    // sessions and not the same one again.
    E2ESend seal(std::size_t from) {
        return phones[from].state.seal({.text = "How are you today?"}, "someone", keys[from]).send;
    }

    void exchange(std::size_t from) {
        const E2ESend send = seal(from);
        for (std::size_t to = 0; to < phones.size(); ++to) {
            if (to != from) {
                // One send serves all the receivers: delivered() makes from it the message for the
                // device whose id is given.
                const E2EMessage message = delivered(phones[from], phones[to], send, phones[to].state.id);
                // The opened text is dropped. The call is made for its effect on the receiver's
                // state, which afterwards holds a session with the sender.
                phones[to].state.open(message, fromIdentityOf(message));
            }
        }
    }
};

void SealOneIMForTwoPlusThreeDevices(benchmark::State& state) {
    // Built outside the loop, so neither making the devices nor starting their sessions is timed.
    TwoPlusThree chat;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chat.seal(0));
    }
}

void OpenOneIM(benchmark::State& state) {
    TwoPlusThree chat;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass seals a fresh message while the clock is paused, so only the open is measured.
        // Index 2 and the id "B1" must name the same device.
        const E2EMessage message = delivered(chat.phones[0], chat.phones[2], chat.seal(0), "B1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(chat.phones[2].state.open(message, fromIdentityOf(message)));
    }
}

// The two ends of the one session between A1 and B1, for timing the ratchet without the device
// code around it. Both are copied out of a whole TwoPlusThree, which is gone when the constructor
// returns.
struct SessionPair {
    E2ESession alice;
    E2ESession bob;
    SessionPair() {
        TwoPlusThree chat;
        // Peers are keyed by account number and device id, so "77/B1" on Alice's phone and "42/A1"
        // on Bob's are the same session seen from either side. Both entries exist because the
        // TwoPlusThree constructor has already exchanged messages.
        alice = *chat.phones[0].state.peers.at("77/B1").session;
        bob = *chat.phones[2].state.peers.at("42/A1").session;
    }
};

// Thirty-two random bytes drawn once at program start. The session benchmarks encrypt them, the
// signature benchmarks sign them and the HKDF one takes them as its info, so all of these work on
// an input of the same size.
const crypto::Bytes contentKey = crypto::randomBytes(32);

void ChainEncrypt(benchmark::State& state) {
    SessionPair pair;
    // In the setup A1 sent first and heard from B1 later, so Alice's next send takes a ratchet
    // step. Spending it here leaves only further messages of the same chain in the loop.
    pair.alice.encrypt(contentKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pair.alice.encrypt(contentKey));
    }
}

void ChainDecrypt(benchmark::State& state) {
    SessionPair pair;
    for (auto _ : state) {
        state.PauseTiming();
        // Bob gets every envelope once and in the order Alice made them, so no pass has to deal
        // with a skipped or repeated message.
        const crypto::Bytes envelope = pair.alice.encrypt(contentKey);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pair.bob.decrypt(envelope));
    }
}

// Each side sends after hearing from the other: two KEM ratchet steps and two opens of a new chain.
void RatchetTurn(benchmark::State& state) {
    SessionPair pair;
    for (auto _ : state) {
        // Bob has to open Alice's envelope before he answers, and she has to open his before the
        // next pass. This alternation is what makes each send begin a new chain; two sends in a
        // row from one side would continue the old one.
        pair.bob.decrypt(pair.alice.encrypt(contentKey));
        pair.alice.decrypt(pair.bob.encrypt(contentKey));
    }
}

void SessionStart(benchmark::State& state) {
    Phone alice{42, "alice", E2EDevice::make("A1", conversationStart)};
    Phone bob{77, "bob", E2EDevice::make("B1", conversationStart)};
    Directory directory;
    directory.publish(bob);
    const E2EDeviceKeys keys = directory.list(77)[0];
    const E2EIdentity aliceIdentity(alice.state.identityKey, alice.state.quantumIdentityKey);
    const E2EIdentity bobIdentity(bob.state.identityKey, bob.state.quantumIdentityKey);
    // The responder's callback returns this seed whatever prekey id and kind it is asked for, so
    // the keys given to initiate() must lead to this signed prekey alone.
    const crypto::Bytes seed = bob.state.signedPrekeys.back().seed;
    const crypto::Bytes from = aliceIdentity.publicKey();
    for (auto _ : state) {
        // Both sides start from nothing in each pass, so no session state carries over. The time
        // covers initiating, encrypting and parsing the first envelope, and responding to it.
        E2ESession session = E2ESession::initiate(aliceIdentity, keys);
        const E2EEnvelopeData envelope = E2EEnvelopeData::parse(session.encrypt(contentKey));
        benchmark::DoNotOptimize(
            E2ESession::respond(bobIdentity, from, envelope, [&](uint32_t, E2EPrekeyKind) { return seed; }));
    }
}

void SafetyNumberFivePlusFive(benchmark::State& state) {
    std::vector<crypto::Bytes> mine;
    std::vector<crypto::Bytes> theirs;
    for (int i = 0; i < 5; ++i) {
        // Filled before the loop to keep the random generator out of the timing. Each make() is
        // then given 10 × 1984 = 19,840 bytes.
        mine.push_back(crypto::randomBytes(1984));
        theirs.push_back(crypto::randomBytes(1984));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(E2ESafetyNumber::make(42, mine, 77, theirs));
    }
}

void XWingEncapsulate(benchmark::State& state) {
    const auto keys = crypto::XWing::generateKeyPair();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto::XWing::encapsulate(keys.publicKey));
    }
}

void XWingDecapsulate(benchmark::State& state) {
    const auto keys = crypto::XWing::generateKeyPair();
    // One ciphertext serves all passes: decapsulation depends only on the secret key and the
    // ciphertext, unlike a session's decrypt, which moves its chain on.
    const auto encapsulated = crypto::XWing::encapsulate(keys.publicKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto::XWing::decapsulate(keys.secretKey, encapsulated.ciphertext));
    }
}

void MlDsa65Sign(benchmark::State& state) {
    const auto keys = crypto::MlDsa65::generateKeyPair();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto::MlDsa65::sign(keys.secretKey, contentKey));
    }
}

void MlDsa65Verify(benchmark::State& state) {
    const auto keys = crypto::MlDsa65::generateKeyPair();
    // The signature is valid and made once, so the loop times verification that runs through to
    // acceptance.
    const crypto::Bytes signature = crypto::MlDsa65::sign(keys.secretKey, contentKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto::MlDsa65::verify(keys.publicKey, contentKey, signature));
    }
}

void Ed25519SignAndVerify(benchmark::State& state) {
    const auto key = crypto::Ed25519PrivateKey::generate();
    for (auto _ : state) {
        // Signing, deriving the public key object and verifying are timed together, so the result
        // is the cost of the pair and not of either half.
        const auto signature = key.sign(contentKey);
        benchmark::DoNotOptimize(key.publicKey().verify(contentKey, signature));
    }
}

void AesGcmSealOneKilobyte(benchmark::State& state) {
    const crypto::AesGcmKey key = crypto::AesGcmKey::generate();
    const crypto::Bytes plaintext = crypto::randomBytes(1024);
    const std::array<uint8_t, 12> nonce{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto::aesGcmSeal(key, nonce, plaintext));
    }
}

void HkdfSixtyFourBytes(benchmark::State& state) {
    const crypto::Bytes secret = crypto::randomBytes(64);
    for (auto _ : state) {
        // SHA-256 yields 32 bytes a block, so 64 bytes of output take two expand rounds after the
        // extract step.
        benchmark::DoNotOptimize(crypto::hkdfSha256({.secret = secret, .info = contentKey}, 64));
    }
}

BENCHMARK(SealOneIMForTwoPlusThreeDevices);
BENCHMARK(OpenOneIM);
BENCHMARK(ChainEncrypt);
BENCHMARK(ChainDecrypt);
BENCHMARK(RatchetTurn);
BENCHMARK(SessionStart);
BENCHMARK(SafetyNumberFivePlusFive);
BENCHMARK(XWingEncapsulate);
BENCHMARK(XWingDecapsulate);
BENCHMARK(MlDsa65Sign);
BENCHMARK(MlDsa65Verify);
BENCHMARK(Ed25519SignAndVerify);
BENCHMARK(AesGcmSealOneKilobyte);
BENCHMARK(HkdfSixtyFourBytes);

} // namespace
} // namespace velmorin

// The calls above hand back their results directly, with no event loop to turn, so the library's
// own main is enough.
BENCHMARK_MAIN();
