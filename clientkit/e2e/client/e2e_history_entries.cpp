/*
 * Prepares history entries for syncing: one function drops entries already known and orders the
 * rest by time, the other splits a list into groups small enough to upload once sealed and
 * encoded. Neither keeps state.
 */
#include "clientkit/e2e/client/e2e_history_entries.hpp"

#include <algorithm>

namespace velmorin::E2EHistoryEntries {
namespace {

// A sealed chunk is base64 of a 12-byte nonce, the list's JSON and a 16-byte tag.
constexpr int64_t sealingBytes = 12 + 16;

// Padded length, rounded up to whole groups of three bytes: 30 bytes give 40 characters, 31 give
// 44.
int64_t base64Length(int64_t bytes) {
    return (bytes + 2) / 3 * 4;
}

} // namespace

// An id repeated within `entries` is also taken once, at its first appearance.
std::vector<E2EReceived> notIn(const std::vector<E2EReceived>& entries, const std::set<std::string>& known) {
    std::set<std::string> seen = known;
    std::vector<E2EReceived> fresh;
    for (const E2EReceived& entry : entries) {
        if (seen.insert(entry.id).second) {
            fresh.push_back(entry);
        }
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const E2EReceived& a, const E2EReceived& b) { return a.at < b.at; });
    return fresh;
}

std::vector<std::vector<E2EReceived>> uploadGroups(const std::vector<E2EReceived>& entries,
                                                   int64_t maximumData) {
    std::vector<std::vector<E2EReceived>> groups;
    std::vector<E2EReceived> group;
    // The JSON array's length so far: brackets, entries and the commas between them.
    int64_t json = 2;
    const auto fits = [&](int64_t length) { return base64Length(length + sealingBytes) <= maximumData; };
    for (const E2EReceived& entry : entries) {
        const int64_t alone = static_cast<int64_t>(E2EReceived::encodedList({entry}).size()) - 2;
        // An entry too large even on its own is left out, so every group returned fits the limit.
        if (!fits(2 + alone)) {
            continue;
        }
        // The first entry of a group needs no comma.
        const int64_t grown = json + alone + (group.empty() ? 0 : 1);
        if (!fits(grown)) {
            groups.push_back(std::move(group));
            group.clear();
            json = 2 + alone;
        } else {
            json = grown;
        }
        group.push_back(entry);
    }
    if (!group.empty()) {
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace velmorin::E2EHistoryEntries
