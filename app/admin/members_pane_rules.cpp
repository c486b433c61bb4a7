/*
 * Turns a member's record into coloured badges and gives the pane its search query and short
 * wordings. The functions keep no state of their own.
 */
#include "app/admin/members_pane_rules.hpp"

#include "app/admin/admin_texts.hpp"

namespace velmorin::MembersPaneRules {

std::vector<Badge> badges(const AdminMember& member) {
    std::vector<Badge> made;
    // An absent flag counts as false. The suffix follows whichever status was sent, so an
    // invisible member who is online reads "Online (appearing offline)".
    const std::string appearing = member.invisible.value_or(false) ? " (appearing offline)" : "";
    switch (member.status) {
    case Status::offline:
        made.push_back({"Offline" + appearing, Tone::secondary});
        break;
    case Status::away:
        made.push_back({"Away" + appearing, Tone::orange});
        break;
    case Status::online:
    // Idle has no badge of its own and reads as online.
    case Status::idle:
        made.push_back({"Online" + appearing, Tone::green});
        break;
    }
    if (member.isOperator) {
        made.push_back({"Operator", Tone::purple});
    }
    if (member.banned) {
        made.push_back({"Banned", Tone::red});
    }
    // Whatever its time: a suspension that ran out still shows until the server clears it.
    if (member.suspendedUntil) {
        made.push_back({"Suspended", Tone::orange});
    }
    if (member.openReportsAbout >= 1) {
        made.push_back({AdminTexts::counted(member.openReportsAbout, "open report"), Tone::red});
    }
    return made;
}

AdminQuery query(const std::string& search) {
    return AdminQuery{.kind = std::string(AdminQueryKind::members), .text = search};
}

std::string emptyTitle(const std::optional<std::string>& loadError) {
    // The fallback stands in for an absent error; one that is present is returned as it is, even
    // when empty.
    return loadError.value_or("Nobody Found");
}

std::string numberText(int64_t number) {
    return "#" + AdminTexts::decimal(number);
}

} // namespace velmorin::MembersPaneRules
