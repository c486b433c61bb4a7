#pragma once
// Cases for the keeping check over an outside engine's session: who was answered while away.
#include "protocol/keeping/kept.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace velmorin {

class AnsweringSession {
private:
    // Every name that sent an IM while away: no bound.
    std::map<std::string, int64_t> answeredAt_;
    Keeping::KeptMap<std::string, int64_t> answeredRecently_;
};

} // namespace velmorin
