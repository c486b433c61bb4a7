#pragma once
// Misses reported once per sign-on, and the message ids both engines draw.
#include "oscar/session/aim_session.hpp"

#include "protocol/keeping/kept.hpp"

#include <cstddef>
#include <functional>
#include <string>

namespace velmorin {

struct MissLog {
    // Distinct misses remembered in one sign-on. A server that keeps sending new kinds of message is
    // reported this far and no further, so it cannot make the set grow for as long as it likes.
    static constexpr std::size_t mostKept = 256;

    struct Hash {
        std::size_t operator()(const OSCARMiss& miss) const {
            return std::hash<std::string>{}(miss.command + '\n' + miss.phase) ^
                   static_cast<std::size_t>(miss.kind);
        }
    };

    Keeping::KeptSet<OSCARMiss, Hash> seen{mostKept};

    // The event for a miss not reported yet in this sign-on, or nothing. Past the bound nothing more
    // is kept, so that an old miss coming again isn't reported twice.
    Outputs report(OSCARMiss miss) {
        if (seen.contains(miss) || seen.size() >= seen.most()) {
            return {};
        }
        seen.insert(miss);
        return {event(OSCAREvent::Miss{std::move(miss)})};
    }
};

// A uniformly distributed value in [0, bound); replaceable in tests.
using RandomSource = std::function<uint64_t(uint64_t bound)>;
RandomSource systemRandom();
// A message id: 1 to 2^64 - 1, never 0.
uint64_t drawMessageID(const RandomSource& random);

} // namespace velmorin
