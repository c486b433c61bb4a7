#pragma once
// Archives made by real tools (Info-ZIP zip, Python's zipfile) in a fresh temporary folder.
#include "protocol/packages/bytes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmorin::testing {

class ToolFolder {
public:
    ToolFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmorin-zip-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        path_ = pattern;
    }
    ~ToolFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& relative, std::string_view content) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    Bytes read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs a shell command inside the folder; the test fails when the command does.
    void run(const std::string& command) const {
        const std::string full = "cd '" + path_.string() + "' && (" + command + ") >/dev/null 2>&1";
        ASSERT_EQ(std::system(full.c_str()), 0) << command;
    }

private:
    std::filesystem::path path_;
};

} // namespace velmorin::testing
