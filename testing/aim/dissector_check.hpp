#pragma once
// Checks frames against an independent decoder: the packet dissector of tshark. Each frame becomes one
// TCP segment to port 5190 (what the session wrote) or from it (what a test server sends) in a capture
// made by text2pcap.
#include "testing/aim/aim_frames.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmorin::test {

inline bool dissectorAvailable() {
    return std::system("command -v tshark >/dev/null 2>&1 && command -v text2pcap >/dev/null 2>&1") == 0;
}

inline std::string runCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        out += buffer;
    }
    return out;
}

enum class Sender { client, server };

struct Dissected {
    std::string family; // "0x0017", empty for frames without a SNAC
    std::string subtype;
    bool malformed = false;
    // With reassembly off, the dissector reports a frame it wanted more bytes from as an unreassembled
    // fragment: the frame is shorter than its message should be.
    bool shortOfBytes = false;
};

// One row per frame, in capture order.
template <typename Frame>
std::vector<Dissected> dissect(const std::vector<Frame>& frames, const std::string& name, Sender sender) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velmorin-oscar-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream text(dir / "frames.txt");
        for (const Frame& frame : frames) {
            const auto size = static_cast<std::size_t>(frame.size());
            for (std::size_t i = 0; i < size; i += 16) {
                char offset[32];
                std::snprintf(offset, sizeof offset, "%06zx", i);
                text << offset;
                for (std::size_t j = i; j < std::min(size, i + 16); ++j) {
                    char byte[4];
                    std::snprintf(byte, sizeof byte, " %02x",
                                  static_cast<unsigned>(static_cast<uint8_t>(frame[j])));
                    text << byte;
                }
                text << "\n";
            }
            text << "\n";
        }
    }
    const std::string pcap = (dir / "frames.pcap").string();
    const std::string ports = sender == Sender::client ? "40000,5190" : "5190,40000";
    runCommand("text2pcap -q -T " + ports + " '" + (dir / "frames.txt").string() + "' '" + pcap + "' 2>&1");
    const std::string table =
        runCommand("tshark -r '" + pcap +
                   "' -o tcp.desegment_tcp_streams:FALSE -d tcp.port==5190,aim"
                   " -T fields -E separator=/t -e aim.fnac.family -e aim.fnac.subtype -e _ws.malformed"
                   " -e _ws.expert.message 2>/dev/null");
    std::filesystem::remove_all(dir);
    std::vector<Dissected> rows;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Dissected row;
        std::getline(fields, row.family, '\t');
        std::getline(fields, row.subtype, '\t');
        std::string malformed;
        std::getline(fields, malformed, '\t');
        row.malformed = !malformed.empty() || line.find("Malformed") != std::string::npos;
        row.shortOfBytes = line.find("Unreassembled") != std::string::npos;
        rows.push_back(row);
    }
    return rows;
}

// The dissector reads a value inside the empty server-profile TLV (0x0C) of a set-info request, past the
// TLV's own length of 0: running out of bytes there is the dissector's doing, not the frame's.
inline bool readsPastAnEmptyProfileTLV(const aimtest::Flap& frame) {
    if (frame.channel != 2) {
        return false;
    }
    const auto snac = aimtest::parseSnac(frame.payload);
    if (!snac || snac->family != 0x02 || snac->subtype != 0x04) {
        return false;
    }
    aimtest::Reader reader{snac->body};
    const auto list = reader.tlvs();
    const auto profile = list.find(0x0C);
    return profile != list.end() && profile->second.isEmpty();
}

// Every frame dissects without a malformed mark or running short of bytes, and every SNAC with the
// family and subtype it carries. Frames are whole FLAP frames, one to an element, of any byte container.
template <typename Frame>
void expectDissectsCleanly(const std::vector<Frame>& frames, const std::string& name,
                           Sender sender = Sender::client) {
    if (!dissectorAvailable()) {
        GTEST_SKIP() << "tshark and text2pcap are not installed";
    }
    const std::vector<Dissected> rows = dissect(frames, name, sender);
    ASSERT_EQ(rows.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QByteArray bytes(reinterpret_cast<const char*>(frames[i].data()),
                         static_cast<qsizetype>(frames[i].size()));
        const auto frame = aimtest::takeFlap(bytes);
        ASSERT_TRUE(frame) << "frame " << i << " is not one whole FLAP frame";
        const std::string shown =
            "frame " + std::to_string(i) + " (" + rows[i].family + "/" + rows[i].subtype + ")";
        EXPECT_FALSE(rows[i].malformed) << shown;
        EXPECT_TRUE(!rows[i].shortOfBytes || readsPastAnEmptyProfileTLV(*frame))
            << shown << " is short of bytes";
        if (frame->channel == 2) {
            const auto snac = aimtest::parseSnac(frame->payload);
            ASSERT_TRUE(snac) << shown;
            // The dissector shows no SNAC fields for the offline-messages request and its closing reply.
            if (snac->family == 0x04 && (snac->subtype == 0x10 || snac->subtype == 0x17) &&
                rows[i].family.empty()) {
                continue;
            }
            char family[16];
            char subtype[16];
            std::snprintf(family, sizeof family, "0x%04x", snac->family);
            std::snprintf(subtype, sizeof subtype, "0x%04x", snac->subtype);
            EXPECT_EQ(rows[i].family, family) << "frame " << i;
            EXPECT_EQ(rows[i].subtype, subtype) << "frame " << i;
        }
    }
}

} // namespace velmorin::test
