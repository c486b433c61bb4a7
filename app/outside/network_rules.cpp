/*
 * Decides the words, looks and menus for outside accounts and their buddies, apart from any
 * widget. The functions take facts or a connection, plus the time where it matters, and return
 * plain values, so the same input gives the same answer; actions are passed in as callbacks and
 * stored in the menu items. Several rules come in pairs, where the version taking a connection
 * reads its state and calls the one taking bare values. Where more than one state could apply, the
 * order of the tests decides which one is shown.
 */
#include "app/outside/network_rules.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/buddylist/idle_texts.hpp"
#include "clientkit/buddylist/merged_group.hpp"
#include "oscar/oscar.hpp"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace velmorin {

namespace {

// Tab and the Unicode space separators, which include the no-break space; line breaks don't count.
bool isSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Adds the line and paragraph breaks to isSpace, among them U+0085 and the Unicode separators for
// lines and paragraphs.
bool isWhiteSpace(QChar c) {
    return isSpace(c) || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
           c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
}

// Moves both ends inward and copies what is left. For "  a " start stops at 2 and end at 3, which
// gives "a". In a text made up of trimmed characters start reaches the end, the second loop
// doesn't run and the result is empty.
QString trimmedBy(const QString& text, bool (*trims)(QChar)) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trims(text[start])) {
        ++start;
    }
    while (end > start && trims(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// The cast drops any part of a millisecond.
int64_t millisSince1970(Date date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

} // namespace

QString OutsideText::trimmedSpaces(const QString& text) {
    return trimmedBy(text, isSpace);
}
QString OutsideText::trimmedWhiteSpace(const QString& text) {
    return trimmedBy(text, isWhiteSpace);
}
// Goes through QString so that whole characters are judged by their Unicode category, not single
// UTF-8 bytes.
std::string OutsideText::trimmedSpaces(const std::string& text) {
    return trimmedSpaces(qs(text)).toStdString();
}
std::string OutsideText::trimmedWhiteSpace(const std::string& text) {
    return trimmedWhiteSpace(qs(text)).toStdString();
}

// The bar.

NetworkBarRules::VelmorinChip NetworkBarRules::velmorinChip(const VelmorinFacts& facts) {
    // Available is what remains when no other fact holds. Reconnecting comes before invisible, and
    // invisible before away, so a member who is both invisible and away sees "Appearing offline".
    VelmorinChip chip{ConnectionLook::online, "Available", {}};
    if (facts.reconnecting) {
        chip = {ConnectionLook::connecting, "Reconnecting…", {}};
    } else if (facts.invisible) {
        chip = {ConnectionLook::invisible, "Appearing offline", {}};
    } else if (facts.away) {
        chip = {ConnectionLook::away,
                facts.awayMessage
                    ? OutsideText::shownSentenceUtf8(Sentence::of("Away: %1", {*facts.awayMessage}))
                    : "Away",
                {}};
    }
    // Built last, from whichever sentence was chosen: screen name "alpha", away without a message,
    // gives "alpha on Velmorin: Away".
    chip.tooltip = OutsideText::shownSentenceUtf8(Sentence::of("%1 on Velmorin: ", {facts.screenName}) +
                                                  Sentence::words(chip.sentence));
    return chip;
}

std::string NetworkBarRules::label(const std::string& serviceName, const std::string& screenName,
                                   const std::vector<std::string>& serviceNames) {
    // The list counts the account itself, so 1 means that it is alone on its service and the
    // service's name is enough. With two accounts both labelled "AIM" the count is 2, and each
    // goes by its screen name.
    const auto sharing = std::count(serviceNames.begin(), serviceNames.end(), serviceName);
    return sharing < 2 ? serviceName : screenName;
}

// The list should contain the connection itself. Without it, one other account of the same service
// would count as 1 and the service's name would be used in spite of the clash.
std::string NetworkBarRules::label(const NetworkConnection& connection,
                                   const std::vector<NetworkConnection*>& among) {
    std::vector<std::string> names;
    names.reserve(among.size());
    for (const NetworkConnection* other : among) {
        names.push_back(other->serviceLabel());
    }
    return label(connection.serviceLabel(), connection.screenName(), names);
}

ConnectionLook NetworkBarRules::look(const NetworkConnection::State& state, bool invisible,
                                     const std::optional<std::string>& away) {
    using Kind = NetworkConnection::State::Kind;
    switch (state.kind) {
    case Kind::connecting:
        return ConnectionLook::connecting;
    case Kind::failed:
        // A failure with a retry time looks like connecting, since another attempt is on its way;
        // without one it looks failed.
        return state.retryAt ? ConnectionLook::connecting : ConnectionLook::failed;
    case Kind::offline:
        return ConnectionLook::offline;
    case Kind::online:
        // Invisible is tested first, so an away message doesn't show in the look while the account
        // is invisible.
        if (invisible) {
            return ConnectionLook::invisible;
        }
        return away ? ConnectionLook::away : ConnectionLook::online;
    }
    // Reached just by a kind that has no case above.
    return ConnectionLook::offline;
}

ConnectionLook NetworkBarRules::look(const NetworkConnection& connection) {
    return look(connection.state(), connection.invisible(), connection.awayMessage());
}

std::string NetworkBarRules::stateText(const NetworkConnection::State& state, bool invisible,
                                       const std::optional<std::string>& away, const NetworkStatus& status,
                                       const TimeText& time) {
    using Kind = NetworkConnection::State::Kind;
    // Marks a status the account takes over from Velmorin rather than one of its own. It is added
    // to the online texts alone: away with "lunch" becomes "Away: lunch (as on Velmorin)".
    const std::string suffix =
        std::holds_alternative<NetworkStatus::Velmorin>(status.value()) ? " (as on Velmorin)" : "";
    switch (state.kind) {
    case Kind::connecting:
        return OutsideText::shownSentenceUtf8(state.text);
    case Kind::failed:
        if (state.retryAt) {
            // The session's sentence, its pieces kept, and the app's words after it.
            Sentence line = state.text;
            // Appended piece by piece, so the result is the session's sentence, then for instance
            // " Trying again at 10:42.", with the time in whatever form the caller's function
            // gives it.
            line += " Trying again at ";
            line += Sentence::words(time(*state.retryAt).toStdString() + ".");
            return OutsideText::shownSentenceUtf8(line);
        }
        return OutsideText::shownSentenceUtf8(state.text);
    case Kind::offline:
        return "Signed off";
    case Kind::online:
        if (invisible) {
            return "Invisible" + suffix;
        }
        if (away) {
            return "Away: " + *away + suffix;
        }
        return "Available" + suffix;
    }
    return {};
}

std::string NetworkBarRules::stateText(const NetworkConnection& connection, const TimeText& time) {
    return stateText(connection.state(), connection.invisible(), connection.awayMessage(),
                     connection.account().status, time);
}

Sentence NetworkBarRules::chipTooltip(const NetworkConnection& connection, const TimeText& time) {
    // The screen name goes in as an outside piece, apart from the app's own words. An example of
    // the whole is "alpha on AIM: Available".
    return Sentence::outside(connection.screenName()) +
           Sentence::words(" on " + connection.serviceLabel() + ": " + stateText(connection, time));
}

std::vector<MenuItem> NetworkBarRules::chipMenu(const NetworkConnection& connection, const TimeText& time,
                                                const ChipActions& actions) {
    const NetworkStatus& status = connection.account().status;
    std::vector<MenuItem> items;
    // The disabled first item serves as a heading that says which account this is and how it
    // stands.
    items.push_back({.title = chipTooltip(connection, time), .enabled = false});
    items.push_back(MenuItem::divider());
    // An account that is still trying also gets Sign Off, so an attempt can be ended from here.
    if (connection.isSignedOnOrTrying()) {
        items.push_back(MenuItem::button("Sign Off", actions.signOff));
    } else {
        items.push_back(MenuItem::button("Sign On", actions.signOn));
    }
    items.push_back(MenuItem::divider());
    // A checked item sets its status again; none unchecks itself.
    const auto toggle = [&](Sentence title, NetworkStatus itemStatus, bool enabled = true) {
        // Compares with the status stored for the account, not with how it appears at the moment,
        // so "Same as Velmorin" stays checked whatever the Velmorin status is. The stored status
        // is read now, while the action keeps its own copy of itemStatus.
        const bool checked = status == itemStatus;
        return MenuItem{.kind = MenuItem::Kind::toggle,
                        .title = std::move(title),
                        .enabled = enabled,
                        .checked = checked,
                        .run = [set = actions.setStatus, itemStatus](bool) { set(itemStatus); }};
    };
    items.push_back(toggle("Same as Velmorin", NetworkStatus::velmorin()));
    items.push_back(toggle("Available", NetworkStatus::available()));
    // Doesn't go through toggle, because there is no single away status to compare with: an away
    // message of any wording checks it. Choosing it asks for the message instead of setting a
    // status.
    items.push_back(MenuItem{.kind = MenuItem::Kind::toggle,
                             .title = "Away…",
                             .checked = status.isAway(),
                             .run = [ask = actions.askAway](bool) { ask(); }});
    const bool toc = connection.account().kind == AIMProtocol::toc;
    // On a TOC account the item stays in the menu but can't be chosen, and its title gives the
    // reason.
    items.push_back(toggle(toc ? "Invisible (not on TOC)" : "Invisible", NetworkStatus::invisible(), !toc));
    return items;
}

std::string NetworkBarRules::awayTitle(const std::optional<std::string>& serviceName) {
    return "Away on " + serviceName.value_or("AIM");
}

std::string NetworkBarRules::awayMessage(const std::optional<std::string>& screenName) {
    return "Just for " + screenName.value_or("this account") + ". Your other accounts keep their status.";
}

std::string NetworkBarRules::awayToSet(const std::string& typed) {
    // Line breaks are trimmed along with spaces. " lunch " is set as "lunch", and a field holding
    // nothing but blanks is set as "Away", so the message is never empty.
    const std::string trimmed = OutsideText::trimmedWhiteSpace(typed);
    return trimmed.empty() ? "Away" : trimmed;
}

std::string NetworkBarRules::awayField(const NetworkStatus& status, const std::string& lastTyped) {
    // Null when the status carries no message of its own; the field then starts with what was
    // typed last. An own message wins even if it is empty.
    const std::string* own = status.awayMessage();
    return own != nullptr ? *own : lastTyped;
}

// A time that is now or past gives 0, never a negative number. Parts of a second are dropped, so
// 2.9 seconds left counts as 2, and the countdown reads "Trying again in 2s".
int64_t NetworkBarRules::secondsUntil(Date retryAt, Date now) {
    if (retryAt <= now) {
        return 0;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(retryAt - now).count();
}

std::string NetworkBarRules::countdown(Date retryAt, Date now) {
    return "Trying again in " + std::to_string(secondsUntil(retryAt, now)) + "s";
}

Sentence NetworkBarRules::badgeTooltip(const std::string& name) {
    return Sentence::of("AIM, on %1", {name});
}

// The blocks at the end of the list.

std::vector<NetworkSections::Block> NetworkSections::blocks(const std::vector<NetworkConnection*>& active) {
    // The blocks follow the order of the connections. One that is online, has groups and reports
    // no problem adds none.
    std::vector<Block> made;
    for (NetworkConnection* connection : active) {
        const std::string badge = connection->serviceLabel();
        // An account that isn't online gets its state block and nothing else: the continue skips
        // the tests for groups and problems.
        if (!connection->isOnline()) {
            made.push_back({Block::Kind::state, connection, connection->account().screenName, badge});
            continue;
        }
        if (connection->groups().empty()) {
            made.push_back({Block::Kind::addBuddy, connection, connection->screenName(), badge});
        }
        // Independent of the test above, so an account without groups and with a problem adds two
        // blocks, Add Buddy first.
        if (connection->problem()) {
            made.push_back({Block::Kind::problem, connection, {}, badge, *connection->problem()});
        }
    }
    return made;
}

std::vector<MenuItem> NetworkSections::headerMenu(const NetworkConnection& connection,
                                                  const HeaderActions& actions) {
    // Being online is the test here, so an account that is still connecting or has failed is
    // offered Sign On.
    if (!connection.isOnline()) {
        return {MenuItem::button("Sign On " + Sentence::outside(connection.account().screenName),
                                 actions.signOn)};
    }
    return {MenuItem::button(Sentence::words("Add Buddy on " + connection.serviceLabel() + "…"),
                             actions.addBuddy),
            MenuItem::divider(),
            MenuItem::button("Sign Off " + Sentence::outside(connection.screenName()), actions.signOff)};
}

// The rows.

NetworkRowRules::Content NetworkRowRules::content(const OSCARBuddy& buddy, bool skinSetsUI, Date now) {
    Content made;
    made.showsIcon = buddy.online;
    made.name = buddy.name;
    // Weight and slant are left alone when the skin sets the look; the grey of the next lines
    // applies either way.
    made.semibold = buddy.online && !skinSetsUI;
    made.italic = buddy.away && !skinSetsUI;
    made.secondary = !buddy.online || buddy.idleSince.has_value();
    // Level 0 shows no mark, and neither does an offline buddy. A level of 12 gives "(12%)".
    if (buddy.online && buddy.warning >= 1) {
        made.warning = "(" + std::to_string(buddy.warning) + "%)";
        made.warningTooltip = "Warning level: " + std::to_string(buddy.warning) + "%";
    }
    // An away message takes the second line ahead of the idle time. Away without a message, or
    // with an empty one, falls through, so an online buddy who is idle still gets the idle text.
    if (buddy.away && buddy.awayMessage && !buddy.awayMessage->empty()) {
        made.secondLine = *buddy.awayMessage;
    } else if (buddy.online && buddy.idleSince) {
        // Trimming removes the space after "Idle" when the short text is empty.
        made.secondLine = OutsideText::trimmedWhiteSpace(
            "Idle " + IdleTime::shortText(millisSince1970(*buddy.idleSince), now));
    }
    made.awayNote = buddy.away;
    made.tooltip = buddy.awayMessage.value_or("");
    return made;
}

QString NetworkRowRules::placeholder(const OSCARBuddy* buddy) {
    if (buddy == nullptr) {
        return QStringLiteral("🏃");
    }
    // Offline is tested before mobile, so a mobile buddy who is offline gets the offline sign. A
    // null buddy gets the same sign as one who is online and not mobile.
    if (!buddy->online) {
        return QStringLiteral("💤");
    }
    return buddy->mobile ? QStringLiteral("📱") : QStringLiteral("🏃");
}

// In proportion to the icon, so the shape is the same at any size: an icon of 64 gets a radius of
// 9.6.
double NetworkRowRules::cornerRadius(double size) {
    return 0.15 * size;
}
double NetworkRowRules::placeholderSize(double size) {
    return 0.75 * size;
}

std::vector<NetworkRowRules::MoveTarget>
NetworkRowRules::moveTargets(const std::vector<std::string>& groups,
                             const std::vector<OSCARGroup>& accountGroups, const std::string& key) {
    // First collects the account's groups that hold the buddy, which may be more than one, then
    // marks those names in the list of groups on show. The names in the groups are normalized
    // before the comparison, so key must already be normalized or nothing matches.
    std::vector<std::string> holding;
    for (const OSCARGroup& group : accountGroups) {
        if (std::any_of(group.buddies.begin(), group.buddies.end(),
                        [&](const std::string& name) { return OSCAR::normalize(name) == key; })) {
            holding.push_back(group.name);
        }
    }
    std::vector<MoveTarget> targets;
    targets.reserve(groups.size());
    for (const std::string& name : groups) {
        const bool there = std::any_of(holding.begin(), holding.end(), [&](const std::string& held) {
            return MergedGroups::sameName(held, name);
        });
        // A group that already holds the buddy is listed but disabled. With "Friends" and "Work"
        // on show and the buddy in "Work", "Friends" can be chosen and "Work" can't.
        targets.push_back({name, !there});
    }
    return targets;
}

std::vector<MenuItem> NetworkRowRules::rowMenu(const std::vector<MoveTarget>& targets,
                                               const RowActions& actions) {
    std::vector<MenuItem> items{MenuItem::button("Send Instant Message", actions.sendMessage),
                                MenuItem::button("Get Info", actions.getInfo)};
    // With no groups to offer, the submenu is left out rather than shown empty.
    if (!targets.empty()) {
        MenuItem move{.kind = MenuItem::Kind::submenu, .title = "Move to"};
        for (const MoveTarget& target : targets) {
            // The action keeps a copy of the name and of moveTo, since the menu is used after
            // targets and actions may be gone.
            move.items.push_back(MenuItem::button(
                Sentence::outside(target.name),
                [moveTo = actions.moveTo, name = target.name] { moveTo(name); }, target.enabled));
        }
        items.push_back(std::move(move));
    }
    items.push_back(MenuItem::divider());
    MenuItem remove = MenuItem::button("Remove Buddy", actions.remove);
    // Marks the item as destructive for whoever draws the menu; its action runs without a question
    // of its own here.
    remove.destructive = true;
    items.push_back(std::move(remove));
    return items;
}

} // namespace velmorin
