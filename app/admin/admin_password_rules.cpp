/*
 * Puts an admin action into the words and the identity of its password sheet. `summary` tries the
 * kinds one after another and returns at the first that fits, with `about` supplying the member's
 * name where the sentence has one. Names join as outside pieces, apart from the program's own
 * words around them. The functions keep no state, so the same action gives the same result each
 * time.
 */
#include "app/admin/admin_password_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/std_text.hpp"

#include <cmath>

namespace velmorin::AdminPasswordRules {

namespace {

Sentence said(std::string_view words) {
    return Sentence::words(words);
}

// The member the action is on, as an outside piece after the words; "them" when the action names no one.
Sentence about(std::string_view before, const AdminAction& action) {
    Sentence made = said(before);
    return action.target ? made + Sentence::outside(*action.target) : made + "them";
}

} // namespace

// A missing day count becomes 0. The count is tested for being finite before the cast, because
// converting NaN or infinity to an integer is undefined in C++.
Sentence summary(const AdminAction& action) {
    // The whole part of the days; the actions the panes build hold whole, finite numbers.
    const int64_t days =
        action.days && std::isfinite(*action.days) ? static_cast<int64_t>(std::trunc(*action.days)) : 0;
    const OutsideWords text = action.text.value_or(OutsideWords());
    const std::string& kind = action.kind;
    if (kind == AdminActionKind::ban) {
        return about("Ban ", action) + "? They're signed off now and can't sign on again until unbanned.";
    }
    if (kind == AdminActionKind::suspend) {
        // Exactly 1 takes the singular: 1 reads "for 1 day?" and 7 reads "for 7 days?".
        const bool one = action.days && *action.days == 1;
        return about("Suspend ", action) +
               Sentence::words(" for " + AdminTexts::decimal(days) + " day" + (one ? "" : "s") + "?");
    }
    if (kind == AdminActionKind::resetPassword) {
        return about("Give ", action) +
               " a new temporary password? Their old one stops working. Velmorin makes the new one and "
               "shows it to "
               "you to pass along; enter your own password here.";
    }
    if (kind == AdminActionKind::unban) {
        return about("Lift ", action) + "'s ban or suspension?";
    }
    if (kind == AdminActionKind::rename) {
        return about("Rename ", action) + " to " + Sentence::outside(text) + "?";
    }
    if (kind == AdminActionKind::galleryApproval) {
        // Two settings are matched by their exact text; another value falls through to the
        // sentence for approval switched off. The pictures' setting below works the same way.
        if (text == "on") {
            return said("Make everything shared to the gallery wait for an operator's approval?");
        }
        if (text == "reported") {
            return said("Make gallery shares wait for approval only from new members, and members who've "
                        "been reported?");
        }
        return said("Let gallery shares appear right away, without approval?");
    }
    if (kind == AdminActionKind::mediaApproval) {
        if (text == "on") {
            return said("Make everyone's new pictures wait for an operator's approval?");
        }
        if (text == "reported") {
            // The day count picks among three sentences: without one, new members are named with
            // no length; 0 or less leaves only reported members; 7 gives "members in their first 7
            // days, and members who've been reported".
            if (!action.days) {
                return said("Make new pictures wait for approval only from new members and members who've "
                            "been reported?");
            }
            if (*action.days <= 0) {
                return said("Make new pictures wait for approval only from members who've been reported?");
            }
            return said("Make new pictures wait for approval only from members in their first " +
                        AdminTexts::decimal(days) + " days, and members who've been reported?");
        }
        return said(
            "Stop holding new pictures for approval? They'll show to everyone as soon as they're uploaded.");
    }
    // Reached by whatever kind no branch above took, so a new kind needs its own branch or it is
    // announced as resolving a report. The resolution takes the place of %1.
    return Sentence::of("Resolve this report with %1?", {action.resolution.value_or("")});
}

std::string_view confirmTitle(const AdminAction& action) {
    return action.kind == AdminActionKind::resetPassword ? "Reset Password" : "Confirm";
}

// A missing target leaves its place between the dashes empty, and a missing report counts as 0.
// Days, text and resolution are left out, so actions that differ only in those share an identity.
std::string sheetID(const AdminAction& action) {
    return action.kind + "-" + action.target.value_or("") + "-" +
           AdminTexts::decimal(action.reportID.value_or(0));
}

} // namespace velmorin::AdminPasswordRules
