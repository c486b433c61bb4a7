#pragma once
// Reads the files of a zip archive held wholly in memory: stored and deflate entries of plain
// (non-zip64, unencrypted) archives, with caps on the entry count and the unpacked total.
//
// Names come back exactly as stored: "..", a leading "/", backslashes and duplicates are not
// filtered here. Callers must validate names before using them as paths.
#include "protocol/packages/bytes.hpp"
#include "protocol/packages/package_problem.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace velmorin {

struct Zip {
    Zip() = delete;

    using Problem = PackageProblem<Zip>;

    struct File {
        std::string name;
        Bytes data;
    };

    static constexpr const char* notZip = "That isn't a zip file.";
    static constexpr const char* damaged = "The zip file is damaged.";

    // The archive's files in central-directory order, folders left out. Throws Zip::Problem.
    static std::vector<File> files(ByteView archive, int64_t maxEntries, int64_t maxTotal);
};

} // namespace velmorin
