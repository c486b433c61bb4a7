// Post-quantum operations; compare with `node testing/crypto-oracle/bench.mjs`, which times the
// independent implementation the tests check against.
#include "crypto/pq/ml_dsa_65.hpp"
#include "crypto/pq/ml_kem_768.hpp"
#include "crypto/pq/x_wing.hpp"
#include "crypto/random/secure_random.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace velmorin::crypto {
namespace {

// Times key generation, encapsulation, decapsulation, signing and verification for ML-KEM-768,
// ML-DSA-65 and X-Wing. Each benchmark prepares its keys, seeds, ciphertexts or signature before
// its loop, so that only the one operation inside the loop is timed, and DoNotOptimize keeps the
// compiler from dropping a result nobody reads. The inputs are random and new in each run of the
// program.
const Bytes message = randomBytes(64);

// Signing time depends on how often the message is rejected and retried, so signing cycles through
// many messages to measure the average.
const std::vector<Bytes> messages = [] {
    // Filled once, during static initialisation before main, so drawing these bytes falls outside
    // the timings.
    std::vector<Bytes> out;
    for (int i = 0; i < 256; ++i) {
        out.push_back(randomBytes(64));
    }
    return out;
}();

void MlKem768KeyGen(benchmark::State& state) {
    // Every iteration expands this same seed, which leaves the cost of drawing randomness out of
    // the figure.
    const Bytes seed = randomBytes(MlKem768::seedBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MlKem768::keyPairFromSeed(seed));
    }
}

void MlKem768Encapsulate(benchmark::State& state) {
    const auto keys = MlKem768::generateKeyPair();
    // Drawn once and passed in, so that the loop times the encapsulation without its random draw.
    const Bytes m = randomBytes(MlKem768::messageBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MlKem768::encapsulateDeterministic(keys.encapsulationKey, m));
    }
}

void MlKem768Decapsulate(benchmark::State& state) {
    const auto keys = MlKem768::generateKeyPair();
    // Made for this very key pair, so the loop times a matching decapsulation and not a rejected
    // one.
    const auto sealed = MlKem768::encapsulate(keys.encapsulationKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MlKem768::decapsulate(keys.decapsulationKey, sealed.ciphertext));
    }
}

void MlDsa65KeyGen(benchmark::State& state) {
    const Bytes seed = randomBytes(MlDsa65::seedBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MlDsa65::keyPairFromSeed(seed));
    }
}

void MlDsa65Sign(benchmark::State& state) {
    const auto keys = MlDsa65::generateKeyPair();
    std::size_t next = 0;
    for (auto _ : state) {
        // The index wraps after 256 signatures: next = 256 takes message 0 again, and 257 takes
        // message 1.
        const Bytes& m = messages[next++ % messages.size()];
        // Deterministic signing ties the number of retries to the key and message alone, so each
        // pass over the list repeats the same work.
        benchmark::DoNotOptimize(MlDsa65::sign(keys.secretKey, m, {}, MlDsa65::Signing::deterministic));
    }
}

void MlDsa65Verify(benchmark::State& state) {
    const auto keys = MlDsa65::generateKeyPair();
    // A valid signature over the one shared message, so the full accepting check is what gets
    // timed.
    const Bytes signature = MlDsa65::sign(keys.secretKey, message);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MlDsa65::verify(keys.publicKey, message, signature));
    }
}

void XWingKeyGen(benchmark::State& state) {
    const Bytes seed = randomBytes(XWing::seedBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XWing::keyPairFromSeed(seed));
    }
}

void XWingEncapsulate(benchmark::State& state) {
    const auto keys = XWing::generateKeyPair();
    for (auto _ : state) {
        // No randomness is passed in here, unlike in MlKem768Encapsulate, so obtaining it counts
        // towards this figure.
        benchmark::DoNotOptimize(XWing::encapsulate(keys.publicKey));
    }
}

void XWingDecapsulate(benchmark::State& state) {
    const auto keys = XWing::generateKeyPair();
    const auto sealed = XWing::encapsulate(keys.publicKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XWing::decapsulate(keys.secretKey, sealed.ciphertext));
    }
}

BENCHMARK(MlKem768KeyGen)->Unit(benchmark::kMicrosecond);
BENCHMARK(MlKem768Encapsulate)->Unit(benchmark::kMicrosecond);
BENCHMARK(MlKem768Decapsulate)->Unit(benchmark::kMicrosecond);
BENCHMARK(MlDsa65KeyGen)->Unit(benchmark::kMicrosecond);
BENCHMARK(MlDsa65Sign)->Unit(benchmark::kMicrosecond);
BENCHMARK(MlDsa65Verify)->Unit(benchmark::kMicrosecond);
BENCHMARK(XWingKeyGen)->Unit(benchmark::kMicrosecond);
BENCHMARK(XWingEncapsulate)->Unit(benchmark::kMicrosecond);
BENCHMARK(XWingDecapsulate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmorin::crypto

BENCHMARK_MAIN();
