#include "crypto/tests/pq_oracle.hpp"

#include "crypto/encoding/hex.hpp"

#include <fcntl.h>
#include <sys/file.h>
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
    const char* fromEnvironment = std::getenv("VELMORIN_SOURCE_DIR");
#ifdef VELMORIN_ORACLE_SOURCE_DIR
    // A test program built outside this folder's build directory names the tree at build time.
    const fs::path fallback = VELMORIN_ORACLE_SOURCE_DIR;
#else
    const fs::path fallback = fs::path(__FILE__).parent_path() / "../..";
#endif
    const fs::path sourceDir = fromEnvironment != nullptr ? fs::path(fromEnvironment) : fallback;
    return sourceDir / "testing" / "crypto-oracle";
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
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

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

// The packages the oracle script imports; a checkout installed before one was added installs again.
bool packagesInstalled(const fs::path& folder) {
    for (std::string_view name : {"@noble/post-quantum", "@scure/bip39"}) {
        if (!packageInstalled(folder, name)) {
            return false;
        }
    }
    return true;
}

// Tests run as parallel processes; a lock keeps them from installing over one another.
void ensureInstalled(const fs::path& folder) {
    const fs::path lockPath = fs::temp_directory_path() / "velmorin-crypto-oracle.lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        throw std::runtime_error("cannot lock " + lockPath.string());
    }
    std::string failure;
    if (!packagesInstalled(folder)) {
        const fs::path log = fs::temp_directory_path() / "velmorin-crypto-oracle-npm.log";
        const std::string command =
            "cd " + quoted(folder) + " && npm ci --no-audit --no-fund >" + quoted(log) + " 2>&1";
        if (std::system(command.c_str()) != 0 || !packagesInstalled(folder)) {
            failure = "`npm ci` in " + folder.string() + " failed:\n" + readFile(log);
        }
    }
    ::close(lock);
    if (!failure.empty()) {
        throw std::runtime_error(failure);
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
        out[i] = static_cast<uint8_t>(i * 151 + salt * 89 + (i >> 8));
    }
    return out;
}

std::string request(std::string_view operation, std::initializer_list<ByteView> arguments) {
    std::string line(operation);
    for (ByteView argument : arguments) {
        line += ' ';
        line += argument.empty() ? std::string("-") : hexEncode(argument);
    }
    return line;
}

std::vector<std::vector<Bytes>> askOracle(const std::vector<std::string>& requests) {
    const fs::path folder = oracleFolder();
    ensureInstalled(folder);
    return askProgram("node " + quoted(folder / "oracle.mjs"), requests);
}

std::vector<std::vector<Bytes>> askPythonOracle(const std::vector<std::string>& requests) {
    return askProgram("python3 " + quoted(oracleFolder() / "e2e_oracle.py"), requests);
}

std::vector<std::vector<Bytes>> askProgram(const std::string& program, const std::vector<std::string>& requests) {
    const fs::path scratch = fs::temp_directory_path() / ("velmorin-oracle-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    {
        std::ofstream input(scratch / "requests");
        for (const std::string& line : requests) {
            input << line << '\n';
        }
    }
    const std::string command = program + " <" +
                                quoted(scratch / "requests") + " >" + quoted(scratch / "answers") + " 2>" +
                                quoted(scratch / "errors");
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
    if (result.size() != requests.size()) {
        throw std::runtime_error("the oracle answered " + std::to_string(result.size()) + " of " +
                                 std::to_string(requests.size()) + " requests:\n" + errors);
    }
    return result;
}

bool isOracleError(const std::vector<Bytes>& answer) {
    const std::string_view prefix = "error ";
    return answer.size() == 1 && answer[0].size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), answer[0].begin());
}

} // namespace velmorin::crypto::testing
