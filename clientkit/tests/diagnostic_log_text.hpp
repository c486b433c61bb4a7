#pragma once
// What the diagnostic log holds so far, both generations, for tests that prove something was logged.
#include "clientkit/logging/diagnostic_log.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace velmorin::testing {

inline std::string diagnosticLog() {
    DiagnosticLog& log = DiagnosticLog::shared();
    log.flush();
    std::string text;
    for (const auto& path : {log.previousFile(), log.file()}) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        text += read.str();
    }
    return text;
}

inline bool logHas(std::string_view text) {
    return diagnosticLog().find(text) != std::string::npos;
}

} // namespace velmorin::testing
