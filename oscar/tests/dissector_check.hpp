#pragma once
// Checks frames against an independent decoder: the packet dissector of tshark. Each frame the session
// wrote becomes one TCP segment to port 5190 in a capture made by text2pcap.
#include "oscar/tests/oscar_harness.hpp"

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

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

struct Dissected {
    std::string family;  // "0x0017", empty for frames without a SNAC
    std::string subtype;
    bool malformed = false;
};

// One row per frame, in capture order.
inline std::vector<Dissected> dissect(const std::vector<Bytes>& frames, const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("velmorin-oscar-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream text(dir / "frames.txt");
        for (const Bytes& frame : frames) {
            for (std::size_t i = 0; i < frame.size(); i += 16) {
                char offset[32];
                std::snprintf(offset, sizeof offset, "%06zx", i);
                text << offset;
                for (std::size_t j = i; j < std::min(frame.size(), i + 16); ++j) {
                    char byte[4];
                    std::snprintf(byte, sizeof byte, " %02x", frame[j]);
                    text << byte;
                }
                text << "\n";
            }
            text << "\n";
        }
    }
    const std::string pcap = (dir / "frames.pcap").string();
    runCommand("text2pcap -q -T 40000,5190 '" + (dir / "frames.txt").string() + "' '" + pcap + "' 2>&1");
    const std::string table = runCommand("tshark -r '" + pcap + "' -o tcp.desegment_tcp_streams:FALSE -d tcp.port==5190,aim"
                                         " -T fields -E separator=/t -e aim.fnac.family -e aim.fnac.subtype -e _ws.malformed"
                                         " -e _ws.expert.severity 2>/dev/null");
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
        rows.push_back(row);
    }
    return rows;
}

// Every frame dissects without a malformed mark, and every SNAC with the family and subtype we sent.
inline void expectDissectsCleanly(const std::vector<Bytes>& frames, const std::string& name) {
    if (!dissectorAvailable()) {
        GTEST_SKIP() << "tshark and text2pcap are not installed";
    }
    const std::vector<Dissected> rows = dissect(frames, name);
    ASSERT_EQ(rows.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FLAPFrame frame = framesOf(frames[i]).at(0);
        EXPECT_FALSE(rows[i].malformed) << "frame " << i;
        if (frame.channel == 2) {
            const SNAC snac = SNAC::parse(frame.payload);
            // The dissector names the family of an offline-messages request but shows no SNAC fields for it.
            if (snac.foodGroup == 0x04 && snac.subGroup == 0x10 && rows[i].family.empty()) {
                continue;
            }
            char family[16];
            char subtype[16];
            std::snprintf(family, sizeof family, "0x%04x", snac.foodGroup);
            std::snprintf(subtype, sizeof subtype, "0x%04x", snac.subGroup);
            EXPECT_EQ(rows[i].family, family) << "frame " << i;
            EXPECT_EQ(rows[i].subtype, subtype) << "frame " << i;
        }
    }
}

} // namespace velmorin::test
