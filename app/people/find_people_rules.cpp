/*
 * Turns member data and search state into what the people search shows: dot colour, second line,
 * results panel and Random Chat sentences. The functions keep no state and don't call one another,
 * so they can be asked again at each redraw. Members' own text passes through OutsideText before
 * it is joined or returned.
 */
#include "app/people/find_people_rules.hpp"

#include "app/widgets/text/outside_text.hpp"

#include <algorithm>
#include <vector>

namespace velmorin::FindPeopleRules {

Dot dot(Status status) {
    switch (status) {
    case Status::away:
        return Dot::orange;
    case Status::offline:
        return Dot::grey;
    case Status::online:
    case Status::idle:
        return Dot::green;
    }
    return Dot::green;
}

std::string secondLine(const MemberSummary& member) {
    std::string interests;
    const std::size_t shown = std::min<std::size_t>(member.interests.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        interests += (i == 0 ? "" : ", ") + OutsideText::shownLine(member.interests[i]);
    }
    // Each piece on its own line of outside text: a direction control in a location can't turn the
    // app's "·" and the interests after it.
    std::string line;
    for (const std::string& part : {OutsideText::shownLine(member.location), interests}) {
        // With no location the separator is left out too, and the interests stand alone.
        if (!part.empty()) {
            line += (line.empty() ? "" : " \u00B7 ") + part;
        }
    }
    return line;
}

Panel panel(const Results& results) {
    if (results.error) {
        return Panel::cantSearch;
    }
    // The error was tested first, so a failed search isn't taken for an empty answer. Until a
    // search has answered, the list shows.
    if (results.searched && results.empty) {
        const bool narrowed = !results.searchedFor.empty() || !results.country.empty() || results.onlineOnly;
        return narrowed ? Panel::nobodyFound : Panel::nobodyListed;
    }
    return Panel::list;
}

std::string moreNote() {
    return "Showing the first " + std::to_string(MemberSummary::pageSize) + ". Try a more specific search.";
}

std::string matched(const MemberSummary& partner) {
    return OutsideText::shownSentenceUtf8(
        Sentence::of("Matched with %1 %2!", {partner.avatar, partner.name}));
}

bool showsRandomChatHint(const Profile* own) {
    return own != nullptr && own->randomChat == false;
}

} // namespace velmorin::FindPeopleRules
