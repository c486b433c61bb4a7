/*
 * Works out the interests sheet's choices and people as plain functions: each takes the current
 * lists and returns new ones, so the caller holds all state and decides when to replace it.
 * Comparing a member's interests with the chosen ones goes through lowered and countIn, which
 * merge uses both to leave people out and to rank them. merge is meant to be fed its own earlier
 * result along with each new answer, for one unchanged snapshot of the choice.
 */
#include "app/people/interests_rules.hpp"
#include "app/widgets/text/std_text.hpp"

#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace velmorin::InterestsRules {
namespace {

// The chosen interests as a set of lower-cased keys, built once per call so that each member's
// interests need only a lookup. "Chess" and "chess" become one key.
std::set<std::string> lowered(const std::vector<std::string>& list) {
    std::set<std::string> out;
    for (const std::string& item : list) {
        out.insert(unicode::lowercased(item));
    }
    return out;
}

// Expects mine to be lower-cased already, as lowered makes it; a key with a capital in it would
// match nothing.
std::size_t countIn(const MemberSummary& member, const std::set<std::string>& mine) {
    return static_cast<std::size_t>(
        std::count_if(member.interests.begin(), member.interests.end(), [&](const std::string& interest) {
            return mine.contains(unicode::lowercased(interest));
        }));
}

} // namespace

std::vector<std::string> choices(const std::vector<std::string>& suggested,
                                 const std::vector<std::string>& chosen) {
    std::vector<std::string> list = suggested;
    for (const std::string& interest : chosen) {
        if (std::find(suggested.begin(), suggested.end(), interest) == suggested.end()) {
            list.push_back(interest);
        }
    }
    return list;
}

// Compares exactly, unlike addOwn. With ten chosen, one of them can still be unchosen, leaving
// nine, while an eleventh returns the list unchanged.
std::vector<std::string> toggle(std::vector<std::string> chosen, const std::string& interest) {
    if (const auto found = std::find(chosen.begin(), chosen.end(), interest); found != chosen.end()) {
        chosen.erase(found);
    } else if (chosen.size() < mostChosen) {
        chosen.push_back(interest);
    }
    return chosen;
}

std::optional<std::vector<std::string>> addOwn(const std::vector<std::string>& chosen,
                                               const std::string& typed) {
    // Trimmed before it is cut, so that leading blanks use up none of the 32 places. The cut falls
    // between graphemes, so an emoji made of several code points is kept or dropped whole.
    const std::string interest = unicode::graphemePrefix(unicode::trimmedBlanks(typed), mostOwnLength);
    if (interest.empty() || chosen.size() >= mostChosen ||
        std::any_of(chosen.begin(), chosen.end(),
                    [&](const std::string& one) { return unicode::caseInsensitiveEqual(one, interest); })) {
        return std::nullopt;
    }
    std::vector<std::string> more = chosen;
    more.push_back(interest);
    return more;
}

std::optional<std::string_view> addNotYet(const std::vector<std::string>& chosen, const std::string& typed) {
    const std::string interest = unicode::graphemePrefix(unicode::trimmedBlanks(typed), mostOwnLength);
    if (interest.empty()) {
        return "Type an interest to add it.";
    }
    if (chosen.size() >= mostChosen) {
        static_assert(mostChosen == 10, "the words name the most");
        return "You've chosen 10. Unchoose one to add another.";
    }
    // Empty text and a full list are ruled out above, so a refusal here can only mean a duplicate.
    // Asking addOwn itself keeps both functions to the same comparison.
    if (!addOwn(chosen, typed)) {
        return "That one is chosen already.";
    }
    return std::nullopt;
}

std::optional<std::string_view> doneNotYet(const std::vector<std::string>& chosen) {
    if (chosen.empty()) {
        return "Choose an interest, or Skip.";
    }
    return std::nullopt;
}

std::vector<MemberSummary> merge(const std::vector<MemberSummary>& people,
                                 const std::vector<MemberSummary>& found,
                                 const std::vector<std::string>& snapshot, const std::string& me,
                                 const std::function<bool(const std::string&)>& isHost) {
    const std::string myKey = unicode::lowercased(me);
    const std::set<std::string> mine = lowered(snapshot);
    // Keyed by member number, so that someone found through two interests appears once. The people
    // from before go in unfiltered, as they passed the tests below when they were found.
    std::map<int64_t, MemberSummary> byNumber;
    for (const MemberSummary& member : people) {
        byNumber.emplace(member.number, member);
    }
    for (const MemberSummary& member : found) {
        // isHost may be an empty function, which would throw when called, so it is tested first.
        if (OutsideText::lowercasedKey(member.name) == myKey ||
            (isHost && isHost(OutsideText::bytes(member.name))) || countIn(member, mine) == 0) {
            continue;
        }
        byNumber.insert_or_assign(member.number, member);
    }
    std::vector<MemberSummary> ranked;
    ranked.reserve(byNumber.size());
    for (auto& [number, member] : byNumber) {
        ranked.push_back(std::move(member));
    }
    // With "chess" and "jazz" chosen, a member listing both comes before one listing only chess,
    // whatever their names; two members with one match each go by name. The input is in number
    // order and the sort is stable, so equal names stay in ascending number.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const MemberSummary& a, const MemberSummary& b) {
        const std::size_t sharedA = countIn(a, mine);
        const std::size_t sharedB = countIn(b, mine);
        if (sharedA != sharedB) {
            return sharedA > sharedB;
        }
        // UTF-8 byte order is code-point order.
        return OutsideText::lowercasedKey(a.name) < OutsideText::lowercasedKey(b.name);
    });
    return ranked;
}

std::size_t shared(const MemberSummary& member, const std::vector<std::string>& chosen) {
    return countIn(member, lowered(chosen));
}

std::string matching(const MemberSummary& member, const std::vector<std::string>& chosen) {
    const std::set<std::string> mine = lowered(chosen);
    std::string line;
    for (const std::string& interest : member.interests) {
        if (mine.contains(unicode::lowercased(interest))) {
            line += (line.empty() ? "" : ", ") + interest;
        }
    }
    return line;
}

} // namespace velmorin::InterestsRules
