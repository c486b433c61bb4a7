/*
 * Turns one MyStatusFacts snapshot into the texts and menu entries of the member's header, keeping
 * no state between calls. The texts follow from the facts alone; the menu's entries carry
 * commands, which take effect only when the menu's owner performs them. Those commands are fixed
 * from the facts as they were at the call, so the menu has to be built anew each time it opens, as
 * MyHeader does.
 */
#include "app/buddylist/my_header_rules.hpp"

#include "clientkit/session/records/record_texts.hpp"

#include <algorithm>

namespace velmorin::MyHeaderRules {

Sentence nameLine(const MyStatusFacts& facts) {
    Sentence line = Sentence::of("%1", {facts.screenName});
    return facts.accountNumber ? line + Sentence::words("  #" + std::to_string(*facts.accountNumber)) : line;
}

// Picks one base by rank: away message, custom status, activity, then "Available". Invisibility
// goes before it and the warning after. Away with "Lunch", visible and warned at 25, the line is
// "Away: Lunch · Warning: 25%", whatever activity or custom status is also set.
Sentence statusLine(const MyStatusFacts& facts) {
    std::optional<Sentence> activity;
    // An app's activity hides the member's own; the two are not joined.
    if (facts.myAppActivity) {
        activity = Sentence::of("%1", {facts.myAppActivity->shown()});
        if (facts.myAppActivity->source) {
            *activity += Sentence::of(" on %1", {*facts.myAppActivity->source});
        }
    } else if (facts.myActivity) {
        activity = Sentence::of("%1", {facts.myActivity->shown()});
    }
    const bool away = facts.myStatus == Status::away;
    Sentence base;
    if (away) {
        base = Sentence::of("Away: %1", {facts.awayMessage});
    } else if (facts.myCustomStatus) {
        base = Sentence::of("%1", {shown(*facts.myCustomStatus)});
    } else {
        base = activity.value_or(Sentence("Available"));
    }
    Sentence line = base;
    if (facts.invisible) {
        line = Sentence("\U0001F47B Invisible");
        // Only an away message or a custom status is repeated after the invisible mark. An
        // activity is dropped, and so is "Available", which would contradict the mark.
        if (away || facts.myCustomStatus) {
            line += " \u00B7 " + base;
        }
    }
    if (facts.myWarning > 0) {
        line += Sentence::words(" \u00B7 Warning: " + std::to_string(facts.myWarning) + "%");
    }
    return line;
}

std::string statusTooltip(const MyStatusFacts& facts) {
    return facts.invisible ? "You appear offline to everyone but your Visible To list" : "Change your status";
}

// Each flag is set only if there is something to undo, so a member who is away but visible, with
// no custom status, gets back alone.
Command::BecomeAvailable becomeAvailable(const MyStatusFacts& facts) {
    return {.back = facts.myStatus == Status::away,
            .clearStatus = facts.myCustomStatus.has_value(),
            .appearOnline = facts.invisible};
}

std::vector<MenuItem> statusMenu(const MyStatusFacts& facts) {
    std::vector<MenuItem> items;
    if (facts.myStatus == Status::away) {
        items.push_back(MenuItem::button("I'm Back", Command::SetAway{std::nullopt}));
        items.push_back(MenuItem::divider());
    }
    items.push_back(MenuItem::button("Available", becomeAvailable(facts)));
    MenuItem away = MenuItem::button("Away\u2026", Command::ShowSheet{Command::Sheet::away});
    away.tooltip = "Set an away message (AIM-style); IMs get it as an auto-response";
    items.push_back(std::move(away));
    if (facts.supportsInvisible) {
        // The command holds the value to turn to, not the present one: checked now means
        // SetInvisible{false}.
        items.push_back({.kind = MenuItem::Kind::toggle,
                         .title = "Appear Offline",
                         .checked = facts.invisible,
                         .tooltip = "Everyone but your Visible To list sees you signed off",
                         .command = Command::SetInvisible{!facts.invisible}});
        items.push_back(MenuItem::button("Visible To\u2026", Command::ShowSheet{Command::Sheet::visibleTo}));
    }
    items.push_back(MenuItem::divider());
    items.push_back(MenuItem::button("Set a Status\u2026", Command::ShowSheet{Command::Sheet::customStatus}));
    const auto& presets = CustomStatus::presets;
    // The bound is the smaller of 4 and the list's size, so a shorter preset list is not read past
    // its end.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, presets.size()); ++i) {
        items.push_back(
            MenuItem::button(Sentence::outside(shown(presets[i])), Command::SetCustomStatus{presets[i]}));
    }
    if (facts.myCustomStatus) {
        items.push_back(MenuItem::divider());
        items.push_back(MenuItem::button("Clear Status", Command::SetCustomStatus{std::nullopt}));
    }
    if (facts.devices >= 2) {
        items.push_back(MenuItem::divider());
        items.push_back(MenuItem::button(
            Sentence::words("Signed On at " + std::to_string(facts.devices) + " Places\u2026"),
            Command::ShowSheet{Command::Sheet::devices}));
    }
    return items;
}

} // namespace velmorin::MyHeaderRules
