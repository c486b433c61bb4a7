#pragma once
// Cases for the keeping check: an engine's values are carried by one message, and not read.
#include <string>
#include <vector>

namespace velmorin {

struct AnsweringGroup {
    std::vector<std::string> groupNames;
};

} // namespace velmorin
