/*
 * Sends a batch of request lines to an outside program and turns its output back into byte
 * strings. Lines built by request go to askProgram, which writes them to a scratch file, runs the
 * command through the shell with all three standard streams redirected, and parses one answer per
 * output line. askOracle checks the npm packages before it does so; askPythonOracle goes straight
 * to the script. A run that fails as a whole throws, while a single refused request comes back as
 * an ordinary answer that isOracleError recognises.
 */
#include "crypto/tests/pq_oracle.hpp"

#include "crypto/encoding/hex.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmorin::crypto::testing {
namespace {

namespace fs = std::filesystem;

fs::path oracleFolder() {
    return VELMORIN_CRYPTO_ORACLE_DIR;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        // A single quote cannot be escaped inside single quotes, so each one closes the string,
        // adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Searches the text instead of parsing JSON, so both files must put exactly one space after the
// colon. The wanted version is compared character for character: a range such as "^1.2.3" would be
// sought with its caret and not match an installed "1.2.3". An installed package.json that is
// missing reads as an empty string and so counts as not installed.
bool packageInstalled(const fs::path& folder, std::string_view name) {
    const std::string wanted = readFile(folder / "package.json");
    const std::string key = "\"" + std::string(name) + "\": \"";
    const auto at = wanted.find(key);
    if (at == std::string::npos) {
        throw std::runtime_error("the oracle's package.json does not name " + std::string(name));
    }
    const auto versionStart = at + key.size();
    const std::string version = wanted.substr(versionStart, wanted.find('"', versionStart) - versionStart);
    const std::string installed = readFile(folder / "node_modules" / name / "package.json");
    return installed.find("\"version\": \"" + version + "\"") != std::string::npos;
}

// Every package the oracle script imports must be there at its locked version.
bool packagesInstalled(const fs::path& folder) {
    for (std::string_view name : {"@noble/post-quantum", "@scure/bip39"}) {
        if (!packageInstalled(folder, name)) {
            return false;
        }
    }
    return true;
}

// The packages are installed once, by the tests' set-up step, never here: parallel tests each waiting
// on the registry would cost its delay many times over.
void requireInstalled(const fs::path& folder) {
    if (!packagesInstalled(folder)) {
        throw std::runtime_error("the crypto oracle's npm packages are not installed in " + folder.string() +
                                 ": ctest installs them in its crypto.oracle.install step, or run "
                                 "testing/scripts/install-crypto-oracle");
    }
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

} // namespace

Bytes oracleHex(std::string_view text) {
    if (text == "-") {
        return {};
    }
    auto bytes = hexDecode(text);
    if (!bytes) {
        throw std::runtime_error("the oracle wrote something that is not hex");
    }
    return *bytes;
}

Bytes patternBytes(std::size_t count, uint8_t salt) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The odd factor 151 makes any 256 consecutive products distinct modulo 256, and i >> 8
        // shifts each later block of 256 so that it does not repeat the one before. With salt 7
        // the first byte is 623 mod 256 = 111 and the second 774 mod 256 = 6.
        out[i] = static_cast<uint8_t>(i * 151 + salt * 89 + (i >> 8));
    }
    return out;
}

std::string request(std::string_view operation, std::initializer_list<ByteView> arguments) {
    std::string line(operation);
    for (ByteView argument : arguments) {
        line += ' ';
        // An empty argument would vanish between the spaces and shift those after it, so it is
        // sent as "-": an empty view followed by the byte 1 gives "- 01".
        line += argument.empty() ? std::string("-") : hexEncode(argument);
    }
    return line;
}

std::vector<std::vector<Bytes>> askOracle(const std::vector<std::string>& requests) {
    const fs::path folder = oracleFolder();
    requireInstalled(folder);
    return askProgram("node " + quoted(folder / "oracle.mjs"), requests);
}

std::vector<std::vector<Bytes>> askPythonOracle(const std::vector<std::string>& requests) {
    return askProgram("python3 " + quoted(oracleFolder() / "e2e_oracle.py"), requests);
}

std::vector<std::vector<Bytes>> askProgram(const std::string& program,
                                           const std::vector<std::string>& requests) {
    // The process id keeps test processes that run in parallel apart. Calls within one process
    // share the folder, so they must run one after another.
    const fs::path scratch = fs::temp_directory_path() / ("velmorin-oracle-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    {
        // The inner block closes the stream, which flushes the requests to disk before the command
        // reads them.
        std::ofstream input(scratch / "requests");
        for (const std::string& line : requests) {
            input << line << '\n';
        }
    }
    // The program text enters the shell command as it stands, so callers must quote any path
    // inside it.
    const std::string command = program + " <" + quoted(scratch / "requests") + " >" +
                                quoted(scratch / "answers") + " 2>" + quoted(scratch / "errors");
    const int status = std::system(command.c_str());
    const std::string answers = readFile(scratch / "answers");
    const std::string errors = readFile(scratch / "errors");
    fs::remove_all(scratch);
    if (status != 0) {
        throw std::runtime_error("the oracle script failed (" + program + "):\n" + errors);
    }
    std::vector<std::vector<Bytes>> result;
    std::istringstream lines(answers);
    for (std::string line; std::getline(lines, line);) {
        // The line is kept whole because its words are not hex and oracleHex would throw on them.
        if (line.starts_with("error ")) {
            result.push_back({Bytes(line.begin(), line.end())});
            continue;
        }
        std::vector<Bytes> answer;
        for (const std::string& word : splitWords(line)) {
            answer.push_back(oracleHex(word));
        }
        result.push_back(std::move(answer));
    }
    // Callers match answers to requests by index, so a missing or extra line must not go
    // unnoticed.
    if (result.size() != requests.size()) {
        throw std::runtime_error("the oracle answered " + std::to_string(result.size()) + " of " +
                                 std::to_string(requests.size()) + " requests:\n" + errors);
    }
    return result;
}

bool isOracleError(const std::vector<Bytes>& answer) {
    const std::string_view prefix = "error ";
    // The size test has to come before std::equal, which would otherwise read past the end of a
    // shorter answer.
    return answer.size() == 1 && answer[0].size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), answer[0].begin());
}

} // namespace velmorin::crypto::testing
