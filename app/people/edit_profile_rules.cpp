/*
 * Moves a profile into the editor's form and back into a draft, and decides when the editor's
 * buttons may be pressed. from() and draft() are the two ends of that path: the interests become
 * one line on the way in and a list again on the way out, and the last-seen setting is turned
 * round both times. The button rules give a reason or nothing, and the yes-or-no forms are read
 * off those reasons.
 */
#include "app/people/edit_profile_rules.hpp"

#include "app/widgets/text/std_text.hpp"

#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::EditProfileRules {
namespace {

// Three weeks, in seconds.
constexpr double badgeAge = 1'814'400;

} // namespace

Form from(const Profile& profile) {
    Form form;
    form.about = OutsideText::bytes(profile.about);
    form.location = OutsideText::bytes(profile.location);
    for (std::size_t i = 0; i < profile.interests.size(); ++i) {
        // The comma and blank put between two interests are removed again by interests(): "chess"
        // and "go" become "chess, go" and come back as two.
        form.interests += (i == 0 ? "" : ", ") + profile.interests[i];
    }
    form.showLastSeen = profile.hideLastSeen != true;
    form.searchable = profile.searchable.value_or(true);
    form.randomChat = profile.randomChat == true;
    form.hideFormerNames = profile.hideFormerNames == true;
    form.country = profile.country.value_or("");
    form.badgeDays = profile.newBadgeDays.value_or(7);
    return form;
}

std::vector<std::string> interests(const std::string& line) {
    std::vector<std::string> list;
    std::size_t start = 0;
    // The loop also runs when start equals the size, so the piece after the last comma is read
    // even if it is empty. In "a, ,b" the pieces are "a", a blank and "b"; the blank one is
    // dropped, and start goes from 0 to 2, 4 and 6, which is past the size of 5.
    while (start <= line.size()) {
        const std::size_t comma = std::min(line.find(',', start), line.size());
        std::string piece = unicode::trimmedBlanks(std::string_view(line).substr(start, comma - start));
        if (!piece.empty()) {
            list.push_back(std::move(piece));
        }
        start = comma + 1;
    }
    return list;
}

bool badgeRule(const Profile* mine, Date now) {
    if (mine == nullptr || !mine->newBadgeDays) {
        return false;
    }
    const double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    // memberSince counts milliseconds and is divided down to seconds before the comparison. An
    // account aged exactly 1,814,400 seconds no longer qualifies.
    return nowSeconds - static_cast<double>(mine->memberSince) / 1000.0 < badgeAge;
}

std::string aboutCount(const std::string& about) {
    // Counts characters as a reader sees them, not bytes, so an emoji of several code points adds
    // one.
    return std::to_string(unicode::graphemeCount(about)) + "/" + std::to_string(Profile::maximumAbout);
}

bool aboutTooLong(const std::string& about) {
    return unicode::graphemeCount(about) > static_cast<std::size_t>(Profile::maximumAbout);
}

namespace {

constexpr std::string_view waitingText = "Waiting for the server\u2026";

} // namespace

std::optional<std::string_view> renameNotYet(const std::string& typed, const std::string& screenName,
                                             bool renaming) {
    const std::string trimmed = unicode::trimmedBlanks(typed);
    // A running rename is reported before anything about the typed name, so the reason stays the
    // same while the user goes on typing.
    if (renaming) {
        return waitingText;
    }
    if (trimmed.empty()) {
        return "Type the new screen name.";
    }
    if (trimmed == screenName) {
        return "That's your screen name now.";
    }
    return std::nullopt;
}

std::optional<std::string_view> saveNotYet(const std::string& about, bool saving) {
    if (saving) {
        return waitingText;
    }
    if (aboutTooLong(about)) {
        // Ties the number in the words to the limit: changing the limit stops the build until the
        // sentence is changed too.
        static_assert(Profile::maximumAbout == 1024, "the words name the most");
        return "About me is longer than 1,024 characters.";
    }
    return std::nullopt;
}

bool canRename(const std::string& typed, const std::string& screenName, bool renaming) {
    return !renameNotYet(typed, screenName, renaming);
}

bool canSave(const std::string& about, bool saving) {
    return !saveNotYet(about, saving);
}

Sentence renamed(const std::string& name) {
    return Sentence::of("You're now %1.", {name});
}

Account::ProfileDraft draft(const Form& form, bool badgeRuleHolds) {
    return {.about = form.about,
            .location = form.location,
            .interests = interests(form.interests),
            .hideLastSeen = !form.showLastSeen,
            .searchable = form.searchable,
            .randomChat = form.randomChat,
            .hideFormerNames = form.hideFormerNames,
            .country = form.country,
            .newBadgeDays = badgeRuleHolds ? std::optional<int64_t>(form.badgeDays) : std::nullopt};
}

} // namespace velmorin::EditProfileRules
