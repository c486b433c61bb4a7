/*
 * Decides what the chat logs window lists and says: conversations sorted and grouped by account,
 * day files merged across folders, and the text, label and notes of an opened page. Day lists go
 * through mergedDays first, since latestDay relies on their ascending order. The rows are then
 * worded by dayRow, with namesAccounts judging the whole list beforehand. File names and paths are
 * only taken apart as text here; the page's content arrives already read in a DayPage.
 */
#include "app/chatlogs/chat_logs_rules.hpp"

#include "app/im/im_window_rules.hpp"
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

namespace velmorin::ChatLogsRules {

// std::string compares as unsigned bytes, which for UTF-8 is code-point order.
std::vector<Conversation> ordered(std::vector<Conversation> conversations) {
    // Each title is lowercased once and kept beside its conversation, not again at every
    // comparison. The sort is stable, so titles that differ only in case keep the order they came
    // in.
    std::vector<std::pair<std::string, Conversation>> keyed;
    keyed.reserve(conversations.size());
    for (Conversation& conversation : conversations) {
        // The key has to be made before the next line moves the conversation, and its title with
        // it, away.
        std::string key = unicode::lowercased(conversation.title);
        keyed.emplace_back(std::move(key), std::move(conversation));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Conversation> out;
    out.reserve(keyed.size());
    for (auto& [key, conversation] : keyed) {
        out.push_back(std::move(conversation));
    }
    return out;
}

// The set gives each account once, in byte order, so no section is empty. Rows keep the order of
// the input, so conversations must go through ordered first if the rows are to be sorted.
std::vector<Section> sections(const std::vector<Conversation>& conversations) {
    std::set<std::string> accounts;
    for (const Conversation& conversation : conversations) {
        accounts.insert(conversation.account);
    }
    std::vector<Section> out;
    for (const std::string& account : accounts) {
        Section section{.account = account, .rows = {}};
        std::copy_if(conversations.begin(), conversations.end(), std::back_inserter(section.rows),
                     [&](const Conversation& conversation) { return conversation.account == account; });
        out.push_back(std::move(section));
    }
    return out;
}

// Treated as a single folder, so a name given twice comes out once.
std::vector<std::string> orderedDays(std::vector<std::string> names) {
    return mergedDays({std::move(names)}).names;
}

// Lists each name once, in ascending order, with the first folder holding it in "in" and further
// ones in alsoIn, under the name's position. Folders {a, b} and {b, c} give names a, b, c, in 0,
// 0, 1, and alsoIn[1] holding 1.
Days mergedDays(const std::vector<std::vector<std::string>>& byFolder) {
    // The views point into byFolder's strings, which must stay unchanged until the names are
    // copied into the result.
    std::vector<std::pair<std::string_view, std::size_t>> all;
    for (std::size_t folder = 0; folder < byFolder.size(); ++folder) {
        for (const std::string& name : byFolder[folder]) {
            all.emplace_back(name, folder);
        }
    }
    // Stability matters here: equal names stay in folder order, so the lowest folder becomes the
    // day's own and the rest go to alsoIn.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Days days;
    days.names.reserve(all.size());
    days.in.reserve(all.size());
    for (const auto& [name, folder] : all) {
        if (!days.names.empty() && days.names.back() == name) {
            days.alsoIn[days.names.size() - 1].push_back(folder);
            continue;
        }
        days.names.emplace_back(name);
        days.in.push_back(folder);
    }
    return days;
}

std::optional<std::size_t> latestDay(const std::vector<std::string>& days) {
    // Without this check, size() - 1 would wrap round to a huge index.
    if (days.empty()) {
        return std::nullopt;
    }
    return days.size() - 1;
}

// Goes by the last extension alone, compared exactly; the file isn't opened. extension() keeps its
// dot, so one is put before the expected ending.
bool isSealed(std::string_view path) {
    return std::filesystem::path(path).extension().string() == "." + std::string(SealedLogs::fileExtension);
}

// Drops the folders and only the last extension: "logs/day.old.txt" gives "day.old".
std::string dayLabel(std::string_view path) {
    return std::filesystem::path(path).stem().string();
}

// True as soon as two names differ in account number. A name without a number, or one that can't
// be parsed, counts as a value of its own, so one such name beside a numbered one is enough.
bool namesAccounts(const std::vector<std::string>& days) {
    // The outer optional tells whether a name has been seen yet, the inner one whether that name
    // had a number.
    std::optional<std::optional<int64_t>> first;
    for (const std::string& name : days) {
        const std::optional<DayFileNames::Parsed> day = DayFileNames::parse(name);
        const std::optional<int64_t> number = day ? day->number : std::nullopt;
        if (!first) {
            first = number;
        } else if (*first != number) {
            return true;
        }
    }
    return false;
}

// Falls back in steps: a name that can't be parsed shows its label, and one without a number, or
// in a list that needn't tell accounts apart, shows the day alone. Otherwise the conversation's
// title with the number follows after two spaces.
Sentence dayRow(std::string_view name, std::string_view conversation, bool namesAccounts) {
    const std::optional<DayFileNames::Parsed> day = DayFileNames::parse(name);
    Sentence row;
    if (!day) {
        return row + Sentence::outside(dayLabel(name));
    }
    if (!namesAccounts || !day->number) {
        return row + Sentence::outside(day->day);
    }
    row += Sentence::outside(day->day) + "  ";
    row += IMWindowRules::title(std::string(conversation), day->number);
    return row;
}

std::string_view daySymbol(std::string_view path) {
    return isSealed(path) ? "lock.fill" : "doc.plaintext";
}

std::string shownText(const DayPage& page, std::string_view path) {
    // Only the shown state goes on to the lines. An unreadable plain file gives empty text, as the
    // missing key explains nothing there. A new state without a case would fall through to the
    // lines as well.
    switch (page.state) {
    case DayPage::State::shown:
        break;
    case DayPage::State::unreadable:
        return isSealed(path) ? std::string(noKey) : std::string();
    case DayPage::State::otherKey:
        return std::string(noKey);
    }
    std::string text;
    for (const std::optional<std::string>& line : page.lines) {
        text += line ? std::string_view(*line) : unopenedLine;
        text += '\n';
    }
    return text;
}

std::string pageLabel(const DayPage& page) {
    if (page.pages < 2) {
        return {};
    }
    // The page index counts from zero: index 0 of 3 pages reads "Page 1 of 3".
    return "Page " + std::to_string(page.page + 1) + " of " + std::to_string(page.pages);
}

namespace {

// The verb changes with the number too, so callers pass both phrases whole.
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

// Skipped lines are counted for the day and unopened ones for the page, so the first note can stay
// the same while the second changes from page to page. The joining space is added only when both
// are present.
std::string notes(const DayPage& page) {
    std::string out;
    if (page.skipped > 0) {
        out += counted(page.skipped, "line of this day is too long to show and was left out.",
                       "lines of this day are too long to show and were left out.");
    }
    if (page.unopened > 0) {
        out += std::string(out.empty() ? "" : " ") + counted(page.unopened,
                                                             "line of this page couldn't be opened.",
                                                             "lines of this page couldn't be opened.");
    }
    return out;
}

bool hasEarlier(const DayPage& page) {
    return page.state == DayPage::State::shown && page.page > 0;
}

bool hasLater(const DayPage& page) {
    // Adding to the index, not subtracting from the count, keeps this false for zero pages; for
    // index 2 of 3, 3 < 3 is false as well.
    return page.state == DayPage::State::shown && page.page + 1 < page.pages;
}

} // namespace velmorin::ChatLogsRules
