// The wire's bytes checked against independent tools: Python's JSON writer for frames, the openssl
// command for certificate fingerprints.
#include "protocol/wire/capability.hpp"
#include "protocol/wire/certificate_fingerprint.hpp"
#include "protocol/wire/coding/json_writer.hpp"
#include "protocol/wire/connection_constants.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmorin {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "velmorin-wire-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs a shell command and returns what it wrote to standard output; fails the test on a non-zero exit.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, got);
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return output;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Python writes each literal (one JSON text a line) the way the wire must: sorted keys, compact, raw UTF-8.
std::vector<std::string> pythonLines(const std::vector<std::string>& literals) {
    TempDir dir;
    {
        std::ofstream out(dir.path() / "in.jsonl", std::ios::binary);
        for (const std::string& literal : literals) {
            out << literal << '\n';
        }
    }
    const std::string script =
        "import json,sys\n"
        "for line in open(sys.argv[1], encoding='utf-8'):\n"
        "    sys.stdout.write(json.dumps(json.loads(line), sort_keys=True, separators=(',', ':'), "
        "ensure_ascii=False) + '\\n')\n";
    {
        std::ofstream out(dir.path() / "dump.py");
        out << script;
    }
    const std::string output =
        run("python3 " + (dir.path() / "dump.py").string() + " " + (dir.path() / "in.jsonl").string());
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + '\n');
    }
    return lines;
}

struct Framed {
    std::string line;   // what the codec wrote
    std::string object; // the same frame, written by hand in any order and spacing
};

TEST(WireOracle, FramesMatchPythonByteForByte) {
    const std::vector<Framed> frames{
        {LineCodec::encode(ClientMessage{client::Ping{}}, 1), R"j({ "ping": {}, "id": 1 })j"},
        {LineCodec::encode(ClientMessage{client::GetStats{}}, -9), R"j({"id": -9, "getStats": {}})j"},
        {LineCodec::encode(ClientMessage{client::SignOn{.name = "Zoë/ада",
                                                        .password = "p\"w\\\t",
                                                        .version = 2,
                                                        .client = VelmorinVersion::clientField(),
                                                        .capabilities = advertisedCapabilities(),
                                                        .platform = "linux",
                                                        .code = "123456"}}),
         std::string(
             R"j({"signOn":{"version":2,"password":"p\"w\\\t","name":"Zoë/ада","client":"Velmorin 0.63.2 (93)",)j") +
             R"j("platform":"linux","code":"123456","capabilities":)j" +
             nlohmann::json(advertisedCapabilities()).dump() + "}}"},
        {LineCodec::encode(
             ClientMessage{client::Im{.to = "bob",
                                      .text = "a\u0001\u001f\u007f\u2028 😀 </b>",
                                      .style = TextStyle{.color = "#112233",
                                                         .spans = std::vector{TextStyle::Span{
                                                             .from = 0, .to = 3, .back = "#FFFF00"}}}}},
             9'007'199'254'740'993),
         R"j({"im":{"to":"bob","text":"a\u0001\u001f\u007f\u2028 😀 </b>","style":{"spans":[{"to":3,"from":0,
             "back":"#FFFF00"}],"color":"#112233"}},"id":9007199254740993})j"},
        {LineCodec::encode(
             ServerMessage{server::Welcome{.name = "ada",
                                           .number = 9'223'372'036'854'775'807,
                                           .avatar = "🦊",
                                           .motd = "",
                                           .server = "velmorind 1",
                                           .protocolVersion = 2,
                                           .capabilities = std::vector<std::string>{"z", "É", "e"}}},
             3),
         R"j({"re":3,"welcome":{"server":"velmorind 1","protocolVersion":2,"number":9223372036854775807,
             "name":"ada","motd":"","capabilities":["z","É","e"],"avatar":"🦊"}})j"},
        {LineCodec::encode(
             ServerMessage{server::Error{.message = "Slow down.", .code = ErrorCode::slowDown}}),
         R"j({"error":{"message":"Slow down.","code":"slowDown"}})j"},
        {LineCodec::encode(ServerMessage{
             server::Buddies{.list = {Presence{.name = "b",
                                               .status = Status::away,
                                               .awayMessage = "out\nback soon",
                                               .avatar = "🐢",
                                               .custom = CustomStatus{.text = "x", .busy = true}},
                                      Presence{.name = "a",
                                               .number = -1,
                                               .status = Status::idle,
                                               .avatar = "",
                                               .idleSince = 0}}}}),
         R"j({"buddies":{"list":[{"status":"away","name":"b","awayMessage":"out\nback soon","avatar":"🐢",
             "custom":{"text":"x","busy":true}},{"status":"idle","number":-1,"name":"a","idleSince":0,"avatar":""}]}})j"},
        // Keys that sort differently by bytes than by letters, and numbers of every kind.
        {coding::writeLine(nlohmann::json::parse(R"j({"é":1,"z":2,"Z":3,"a":[0.1,1.5,-0.0,1e-05,1e20,2.5e-300,
             -7,18446744073709551615],"\u00e9t\u00e9":{"b":null,"a":false}})j")),
         R"j({"z":2,"é":1,"Z":3,"a":[0.1,1.5,-0.0,1e-05,1e20,2.5e-300,-7,18446744073709551615],
             "été":{"a":false,"b":null}})j"},
    };
    std::vector<std::string> literals;
    for (const Framed& frame : frames) {
        // Python reads one line a literal, so the hand-written objects lose their line breaks first.
        std::string literal = frame.object;
        std::erase(literal, '\n');
        literals.push_back(literal);
    }
    const auto expected = pythonLines(literals);
    ASSERT_EQ(expected.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].line, expected[i]) << "frame " << i;
    }
}

TEST(WireOracle, FingerprintMatchesOpenssl) {
    TempDir dir;
    for (const char* key : {"ec -pkeyopt ec_paramgen_curve:P-256", "rsa:2048"}) {
        const fs::path der = dir.path() / "cert.der";
        run(std::string("openssl req -x509 -newkey ") + key + " -nodes -keyout " +
            (dir.path() / "key.pem").string() + " -subj /CN=velmorin.test -days 1 -outform DER -out " +
            der.string() + " 2>/dev/null");
        std::string expected =
            run("openssl x509 -inform DER -noout -fingerprint -sha256 -in " + der.string());
        expected = expected.substr(expected.find('=') + 1);
        expected.erase(expected.find_last_not_of("\r\n") + 1);

        const std::string bytes = readFile(der);
        const std::string fingerprint = CertificateFingerprint::sha256(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(fingerprint, expected) << key;
        EXPECT_EQ(fingerprint.size(), 95u);
    }
}

TEST(WireOracle, FingerprintOfNothing) {
    const std::string empty = CertificateFingerprint::sha256({});
    EXPECT_EQ(empty.size(), 95u);
    EXPECT_EQ(empty.substr(0, 12), "E3:B0:C4:42:");
    EXPECT_EQ(empty.substr(84), "78:52:B8:55");
}

TEST(ConnectionConstants, VersionAndProtocolNames) {
    EXPECT_EQ(VelmorinVersion::display(), "0.63.2 (93)");
    EXPECT_EQ(VelmorinVersion::clientField(), "Velmorin 0.63.2 (93)");
    EXPECT_EQ(velmorinALPNs, (std::array<std::string_view, 2>{"velmorin", "blimmet"}));
    EXPECT_EQ(velmorinDefaultPort, 5190);
    EXPECT_EQ(velmorinProtocolVersion, 2);
}

} // namespace
} // namespace velmorin
