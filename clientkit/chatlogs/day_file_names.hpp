#pragma once
// The names of an IM conversation's day files. A name can be held by more than one account over time
// (or claimed by another one), so the lines logged while the conversation was known to be with account
// #N go to a day file of their own, "2026-03-07 #1005.txt", beside the day's file of lines logged
// without a number ("2026-03-07.txt", the only kind older logs have). A conversation with #N reads the
// two when #N is the name's own account (the one the member knows by it), its own alone otherwise; a
// rename of #N moves its own files (and those without a number when it is the name's own), never
// another number's.
#include "clientkit/session/records/date.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::DayFileNames {

// The stem of the day's file: "2026-03-07", or "2026-03-07 #1005" for the lines with that account.
std::string stem(Date on, std::optional<int64_t> number);

// What a day file's name says: its day ("2026-03-07", as written), the account number its lines are
// with when it names one, and whether it is sealed. Nothing for a name that is no day file's.
struct Parsed {
    std::string day;
    std::optional<int64_t> number;
    bool sealed = false;
    bool operator==(const Parsed&) const = default;
};
std::optional<Parsed> parse(std::string_view name);

} // namespace velmorin::DayFileNames
