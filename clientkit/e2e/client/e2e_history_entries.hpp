#pragma once
// Pure list work of the history sync: which fetched entries are new, and how pending entries are cut into
// chunks the server accepts.
#include "protocol/records/encryption/e2e_received.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace velmorin::E2EHistoryEntries {

// The entries whose id is neither known nor taken by an earlier entry of the list, oldest first (equal
// times keep their list order).
std::vector<E2EReceived> notIn(const std::vector<E2EReceived>& entries, const std::set<std::string>& known);

// The entries in their order, cut into groups whose sealed chunk's base64 text stays within `maximumData`
// characters. An entry too large for any chunk is left out of every group.
std::vector<std::vector<E2EReceived>> uploadGroups(const std::vector<E2EReceived>& entries,
                                                   int64_t maximumData);

} // namespace velmorin::E2EHistoryEntries
