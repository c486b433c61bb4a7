#pragma once
// What the diagnostic log holds, both of its generations: the test processes running beside this one write
// to the same log, and one of them may rotate it between a line's writing and its reading.
#include "clientkit/logging/diagnostic_log.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmorin::testing {

inline std::string loggedText() {
    DiagnosticLog& log = DiagnosticLog::shared();
    log.flush();
    std::string text;
    for (const std::filesystem::path& part : {log.previousFile(), log.file()}) {
        std::ifstream in(part, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        text += contents.str();
    }
    return text;
}

} // namespace velmorin::testing
