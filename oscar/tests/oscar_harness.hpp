#pragma once
// A scripted OSCAR server for the session tests: builds what the server sends and reads back what the
// session emits.
#include "oscar/session/oscar_session.hpp"
#include "oscar/tests/test_bytes.hpp"

#include <gtest/gtest.h>

namespace velmorin {

struct OSCARSessionProbe {
    static void setLastRequestID(OSCARSession& session, uint32_t id) { session.lastRequestID_ = id; }
};

namespace test {

// Every frame the session wrote, with its connection: 0 for the main connection, else the link id.
struct Sent {
    LinkID link = 0;
    FLAPFrame frame;
};

inline Bytes serverFrame(uint8_t channel, const Bytes& payload, uint16_t sequence = 0) {
    return FLAPFrame{channel, sequence, payload}.encoded();
}

inline Bytes serverSNAC(uint16_t food, uint16_t sub, const Bytes& body, uint32_t request = 0,
                        uint16_t flags = 0) {
    return serverFrame(2, SNAC(food, sub, flags, request, body).encoded());
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

inline std::vector<FLAPFrame> framesOf(const Bytes& bytes) {
    FLAPDecoder decoder;
    decoder.append(bytes);
    std::vector<FLAPFrame> frames;
    while (auto frame = decoder.next()) {
        frames.push_back(*frame);
    }
    return frames;
}

inline std::vector<Sent> sentFrames(const Outputs& outputs) {
    std::vector<Sent> out;
    for (const OSCAROutput& output : outputs) {
        if (const auto* send = std::get_if<OSCAROutput::Send>(&output.value)) {
            for (auto& frame : framesOf(send->bytes)) {
                out.push_back({0, frame});
            }
        } else if (const auto* link = std::get_if<OSCAROutput::SendLink>(&output.value)) {
            for (auto& frame : framesOf(link->bytes)) {
                out.push_back({link->id, frame});
            }
        }
    }
    return out;
}

// The SNACs of the outputs, in order, as "fg/sg" keys for compact comparisons.
inline std::vector<std::string> snacKeys(const Outputs& outputs) {
    std::vector<std::string> keys;
    for (const Sent& sent : sentFrames(outputs)) {
        if (sent.frame.channel == 2) {
            const SNAC snac = SNAC::parse(sent.frame.payload);
            keys.push_back(OSCARMiss::snac(snac.foodGroup, snac.subGroup));
        } else {
            keys.push_back(OSCARMiss::flap(sent.frame.channel));
        }
    }
    return keys;
}

inline std::vector<SNAC> snacs(const Outputs& outputs) {
    std::vector<SNAC> out;
    for (const Sent& sent : sentFrames(outputs)) {
        if (sent.frame.channel == 2) {
            out.push_back(SNAC::parse(sent.frame.payload));
        }
    }
    return out;
}

inline std::vector<OSCAREvent> events(const Outputs& outputs) {
    std::vector<OSCAREvent> out;
    for (const OSCAROutput& output : outputs) {
        if (const auto* e = std::get_if<OSCAROutput::Event>(&output.value)) {
            out.push_back(e->event);
        }
    }
    return out;
}

template <typename T> std::vector<T> eventsOf(const Outputs& outputs) {
    std::vector<T> out;
    for (const OSCAREvent& e : events(outputs)) {
        if (const auto* value = std::get_if<T>(&e.value)) {
            out.push_back(*value);
        }
    }
    return out;
}

// Counts up from a seed: deterministic "random" numbers that still differ call to call.
inline RandomSource countingRandom(uint64_t seed = 0x1234) {
    return [seed](uint64_t bound) mutable { return seed++ % bound; };
}

// Collects every frame the session ever sent on the main connection, for the dissector check.
struct Capture {
    std::vector<Bytes> clientFrames;
    void add(const Outputs& outputs) {
        for (const OSCAROutput& output : outputs) {
            if (const auto* send = std::get_if<OSCAROutput::Send>(&output.value)) {
                clientFrames.push_back(send->bytes);
            } else if (const auto* link = std::get_if<OSCAROutput::SendLink>(&output.value)) {
                clientFrames.push_back(link->bytes);
            }
        }
    }
};

} // namespace test
} // namespace velmorin

namespace velmorin::test {

inline OSCARSession::Account testAccount() {
    return {"login.test", 5190, "Me Myself", "password"};
}

inline OSCARSession::Client testClient() {
    return {"Velmorin", 1, 2, 3, 4};
}

inline Bytes userInfo(std::string_view name, TLVs list = {}, uint16_t warning = 0) {
    OSCARWriter writer;
    OSCARUserInfo{std::string(name), warning, std::move(list)}.write(writer);
    return writer.bytes;
}

// A buddy-list answer: version, item count, the items, and the time of the list's last change.
inline Bytes feedbagBody(const std::vector<FeedbagItem>& items) {
    OSCARWriter writer;
    writer.u8(0).u16(static_cast<uint16_t>(items.size()));
    for (const FeedbagItem& item : items) {
        item.write(writer);
    }
    writer.u32(0x5F000000);
    return writer.bytes;
}

// A rate-info answer as servers send it: one class of 35 bytes (id, window, six levels, last time,
// state), then that class's group with the one family/subtype pair it limits (IMs out).
inline Bytes rateInfoBody() {
    OSCARWriter writer;
    writer.u16(1).u16(1).u32(80).u32(2500).u32(2000).u32(1500).u32(800).u32(3000).u32(6000).u32(0).u8(0);
    writer.u16(1).u16(1).u16(0x0004).u16(0x0006);
    return writer.bytes;
}

// What the servers send for a sign-on, in order: the authorizer's frames, then the BOS server's.
struct SignOnScript {
    std::vector<Bytes> authorizer;
    std::vector<Bytes> bos;
};

inline SignOnScript signOnScript(const std::vector<FeedbagItem>& feedbag, const Bytes& foodGroups) {
    OSCARWriter login;
    login.tlvs({TLV::string(5, "bos.test:5191"), TLV(6, hex("C0 0C 1E")), TLV::string(1, "Me Myself")});
    return {{serverFrame(1, hex("00000001")), serverSNAC(0x17, 0x07, concat({hex("0004"), bytesOf("1234")})),
             serverSNAC(0x17, 0x03, login.bytes)},
            {serverFrame(1, hex("00000001")), serverSNAC(0x01, 0x03, foodGroups),
             serverSNAC(0x01, 0x07, rateInfoBody()), serverSNAC(0x13, 0x06, feedbagBody(feedbag))}};
}

inline const Bytes& allFoodGroups() {
    static const Bytes groups = hex("0001 0002 0003 0004 0009 0010 0013");
    return groups;
}

// Drives a session from start() to online; returns every output on the way.
inline Outputs signOn(OSCARSession& session, const std::vector<FeedbagItem>& feedbag = {},
                      const Bytes& foodGroups = allFoodGroups()) {
    const SignOnScript script = signOnScript(feedbag, foodGroups);
    Outputs all;
    auto feed = [&](Outputs outputs) { all.insert(all.end(), outputs.begin(), outputs.end()); };
    feed(session.start());
    for (const auto* connection : {&script.authorizer, &script.bos}) {
        feed(session.connected());
        for (const Bytes& frame : *connection) {
            feed(session.received(frame));
        }
    }
    return all;
}

} // namespace velmorin::test
