#pragma once
// Cases for the keeping check: a model's state and private members, each collection with or without a
// bound in its type.
#include "protocol/keeping/kept.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmorin {

using NamesByKey = std::map<std::string, std::string>;
using KeptNames = Keeping::KeptSet<std::string>;

struct FloodedState {
    // Every room the server names: no bound.
    std::map<std::string, int> roomsByName{};
    NamesByKey renamedTo{};
    Keeping::KeptMap<std::string, int> keptRooms{};
    KeptNames typingNow{};
    Keeping::MemberKeyed<std::set<std::string>> openWindows{};
    Keeping::ReplacedWhole<std::vector<std::string>> directoryList{};
    Keeping::WaitingList<std::string, 20> invitesWaiting{};
    int count = 0;

    const std::vector<std::string>& listedRooms() const { return directoryList; }
};

class Flooded {
public:
    std::vector<std::string> newest() const {
        std::vector<std::string> localList;
        return localList;
    }

private:
    mutable std::set<std::string> seenNames_; // a cache, yet filled by every new name
    static constexpr int limit = 3;
};

// A function at namespace scope declares locals at a member's indentation.
template <class Keep> std::vector<std::string> keptNames(const std::vector<std::string>& names, Keep keep) {
    std::vector<std::string> foundNames;
    for (const std::string& name : names) {
        if (keep(name)) {
            foundNames.push_back(name);
        }
    }
    return foundNames;
}

struct AfterAFunction {
    std::set<std::string> heardAfter;
};

} // namespace velmorin
