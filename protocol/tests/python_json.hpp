#pragma once
// Python's JSON writer as an independent oracle for the wire's bytes: each line handed in is read by
// Python and written back with sorted keys, compact separators and raw UTF-8, as the wire must be.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmorin::testing {

// Each JSON text (without a line break) comes back as Python writes it, line feed included.
inline std::vector<std::string> pythonSortedCompact(const std::vector<std::string>& texts) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "velmorin-py-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    {
        std::ofstream out(dir / "in.jsonl", std::ios::binary);
        for (const std::string& text : texts) {
            out << text << '\n';
        }
        std::ofstream script(dir / "dump.py");
        script << "import json,sys\n"
                  "for line in open(sys.argv[1], encoding='utf-8'):\n"
                  "    sys.stdout.write(json.dumps(json.loads(line), sort_keys=True, separators=(',', ':'), "
                  "ensure_ascii=False) + '\\n')\n";
    }
    const std::string command = "python3 " + (dir / "dump.py").string() + " " + (dir / "in.jsonl").string();
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
            output.append(chunk, got);
        }
        EXPECT_EQ(::pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    fs::remove_all(dir);
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + '\n');
    }
    return lines;
}

// Each whole line, line feed included, must be byte for byte what Python writes for it.
inline void expectPythonBytes(const std::vector<std::string>& lines) {
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        texts.push_back(line.substr(0, line.size() - 1));
    }
    const auto expected = pythonSortedCompact(texts);
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]);
    }
}

} // namespace velmorin::testing
