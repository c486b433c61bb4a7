// TOC buddy-list edits (the member's and the server's) and other members' profiles as web pages.
#include "oscar/oscar.hpp"
#include "oscar/text/oscar_text.hpp"
#include "oscar/text/trim.hpp"
#include "oscar/toc/toc_session.hpp"
#include "oscar/toc/toc_text.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using toc_text::quoted;

// The one argument of "toc2_new_buddies"; nothing when a name would break the block's lines.
std::optional<std::string> buddyBlock(std::string_view group, const std::vector<std::string>& names) {
    if (!toc_text::isBlockSafe(group)) {
        return std::nullopt;
    }
    // Group Work with buddies ann and bob gives an opening quote and "{g:Work", then "b:ann",
    // "b:bob" and "}" with the closing quote, each on its own line. The names are escaped, while
    // the quotes, braces and prefixes are the block's own syntax and stay bare.
    std::string block = "\"{g:" + TOCSession::escape(group) + "\n";
    for (const std::string& name : names) {
        if (!toc_text::isBlockSafe(name)) {
            return std::nullopt;
        }
        block += "b:" + TOCSession::escape(name) + "\n";
    }
    return block + "}\"";
}

std::string trimSpacesAndTabs(std::string_view text) {
    return text_trim::characters(text, " \t");
}

} // namespace

// Gives the first match in list order, as an index that holds only until groups_ loses an entry.
// The member's edits below match ignoring case and the server's changes match exactly, so the
// server can list both "Work" and "work", while a member's edit lands on the first of them.
std::optional<std::size_t> TOCSession::groupNamed(std::string_view name, bool ignoringCase) const {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (ignoringCase ? unicode::caseInsensitiveEqual(groups_[i].name, name) : groups_[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The key must be normalized already. Stored names keep their own spelling and are normalized one
// at a time for the comparison, so a key that isn't there costs a walk through the whole list.
bool TOCSession::listed(const std::string& key) const {
    return std::any_of(groups_.begin(), groups_.end(), [&](const OSCARGroup& group) {
        return std::any_of(group.buddies.begin(), group.buddies.end(),
                           [&](const std::string& name) { return OSCAR::normalize(name) == key; });
    });
}

Outputs TOCSession::addBuddy(std::string_view rawName, std::optional<std::string> group) {
    const std::string name = trimSpacesAndTabs(rawName);
    const std::string key = OSCAR::normalize(name);
    // A buddy listed in any group counts as added already, so an add never puts the same key in a
    // second group.
    if (name.empty() || phase_ != Phase::online || listed(key)) {
        return {};
    }
    // Stays empty when the group asked for doesn't exist, or when none was asked for and the list
    // has no groups. A new group is then made, under the name asked for or "Buddies".
    std::optional<std::size_t> index;
    if (group) {
        index = groupNamed(*group, true);
    } else if (!groups_.empty()) {
        index = 0;
    }
    // A list at its cap takes no more, as one a server sent past it doesn't; a buddy in a group the list
    // doesn't have yet adds the group too.
    if (listEntries() + (index ? 1 : 2) > maxListEntries) {
        // One entry below the cap, a buddy for an existing group still fits, but one that needs a
        // new group would add two entries and ends here.
        return listFullForAdd();
    }
    const std::string groupName = index ? groups_[*index].name : group.value_or("Buddies");
    const auto block = buddyBlock(groupName, {name});
    if (!block) {
        return {};
    }
    // Built before groups_ and buddies_ change, because editCommand throws when the text doesn't
    // fit a frame; the throw then leaves both as they were.
    OSCAROutput sent = editCommand("toc2_new_buddies " + *block);
    if (index) {
        groups_[*index].buddies.push_back(name);
    } else {
        groups_.push_back(OSCARGroup{groupName, {name}});
    }
    // A record that exists already is left alone, presence included. Either way there is one for
    // the key afterwards, which the at() below relies on.
    buddies_.try_emplace(key, OSCARBuddy{.name = name});
    Outputs out{std::move(sent)};
    append(out, buddyListEvent());
    out.push_back(event(OSCAREvent::Buddy{buddies_.at(key)}));
    return out;
}

Outputs TOCSession::removeBuddy(std::string_view name) {
    if (phase_ != Phase::online) {
        return {};
    }
    const std::string key = OSCAR::normalize(name);
    // Every command is built before any entry leaves the local list, so one that doesn't fit refuses the
    // whole removal and the two never drift apart.
    Outputs out;
    // Each entry is named by its stored spelling and with its own group, so a buddy listed in two
    // groups gives two commands.
    for (const OSCARGroup& group : groups_) {
        for (const std::string& entry : group.buddies) {
            if (OSCAR::normalize(entry) == key) {
                out.push_back(editCommand("toc2_remove_buddy " + quoted(entry) + " " + quoted(group.name)));
            }
        }
    }
    for (OSCARGroup& group : groups_) {
        std::erase_if(group.buddies,
                      [&](const std::string& entry) { return OSCAR::normalize(entry) == key; });
    }
    // Only remove commands can be in here so far, so an empty list means that no group had the
    // name and nothing was erased.
    if (out.empty()) {
        return {};
    }
    if (!listed(key)) {
        buddies_.erase(key);
    }
    append(out, buddyListEvent());
    return out;
}

Outputs TOCSession::moveBuddy(std::string_view name, std::string_view groupName) {
    if (phase_ != Phase::online || trimSpacesAndTabs(groupName).empty()) {
        return {};
    }
    const std::string key = OSCAR::normalize(name);
    // The first spelling found in list order serves for the target and for all the remove
    // commands, even if another group spells the name differently.
    std::optional<std::string> spelling;
    for (const OSCARGroup& group : groups_) {
        for (const std::string& entry : group.buddies) {
            if (!spelling && OSCAR::normalize(entry) == key) {
                spelling = entry;
            }
        }
    }
    if (!spelling) {
        return {};
    }
    const auto target = groupNamed(groupName, true);
    // The groups the buddy has to leave. An empty target differs from every index, so a move to a
    // new group takes in each group that lists the buddy. An existing target is left out, and a
    // buddy listed only there gives no sources and no commands.
    std::vector<std::size_t> sources;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const auto& entries = groups_[i].buddies;
        const bool lists = std::any_of(entries.begin(), entries.end(),
                                       [&](const std::string& e) { return OSCAR::normalize(e) == key; });
        if (lists && i != target) {
            sources.push_back(i);
        }
    }
    if (sources.empty()) {
        return {};
    }
    // Every command is built before anything is sent or changed: a part that does not fit refuses the
    // whole move instead of leaving the local list different from the server's.
    const std::string targetName = target ? groups_[*target].name : std::string(groupName);
    const auto block = buddyBlock(targetName, {*spelling});
    std::vector<std::string> commands;
    if (!block) {
        return {};
    }
    // A buddy in groups 0 and 2 that moves to group 1 gives one add for group 1, then a remove for
    // each of 0 and 2. With the add first, the buddy isn't left without a group between two
    // commands.
    commands.push_back("toc2_new_buddies " + *block);
    for (std::size_t source : sources) {
        commands.push_back("toc2_remove_buddy " + quoted(*spelling) + " " + quoted(groups_[source].name));
    }
    Outputs out;
    for (const std::string& text : commands) {
        out.push_back(editCommand(text));
    }
    for (std::size_t source : sources) {
        std::erase_if(groups_[source].buddies,
                      [&](const std::string& e) { return OSCAR::normalize(e) == key; });
    }
    // The target may list the buddy already, beside the sources, so it is searched first to keep
    // the key from standing there twice.
    if (target) {
        auto& entries = groups_[*target].buddies;
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const std::string& e) { return OSCAR::normalize(e) == key; })) {
            entries.push_back(*spelling);
        }
    } else {
        groups_.push_back(OSCARGroup{std::string(groupName), {*spelling}});
    }
    append(out, buddyListEvent());
    return out;
}

// Puts a rename together from other commands: the group is made under its new name with its
// buddies, they are removed from the old one, and that is deleted. Renaming Work, with ann and
// bob, to Office sends one "toc2_new_buddies", one "toc2_remove_buddy" naming both, and one
// "toc2_del_group". Locally only the name changes, so the group keeps its place and its buddies.
Outputs TOCSession::renameGroup(std::string_view from, std::string_view to) {
    const std::string name = trimSpacesAndTabs(to);
    if (phase_ != Phase::online || name.empty()) {
        return {};
    }
    const auto index = groupNamed(from, true);
    // The lookup ignores case but this comparison doesn't, so a change of case alone, such as
    // "work" to "Work", is carried out.
    if (!index || groups_[*index].name == name) {
        return {};
    }
    // Another group with the new name ends the rename: lookups that ignore case would find only
    // the first of the two. The group itself is skipped, or a change of case alone would collide
    // with its own old name.
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (i != *index && unicode::caseInsensitiveEqual(groups_[i].name, name)) {
            return {};
        }
    }
    OSCARGroup& group = groups_[*index];
    std::vector<std::string> commands;
    if (group.buddies.empty()) {
        commands.push_back("toc2_new_group " + quoted(name));
    } else {
        const auto block = buddyBlock(name, group.buddies);
        if (!block) {
            return {};
        }
        commands.push_back("toc2_new_buddies " + *block);
        std::string remove = "toc2_remove_buddy";
        for (const std::string& buddy : group.buddies) {
            remove += " " + quoted(buddy);
        }
        commands.push_back(remove + " " + quoted(group.name));
    }
    commands.push_back("toc2_del_group " + quoted(group.name));
    // All or nothing, as for a move: the local list must match what the server was told.
    Outputs out;
    for (const std::string& text : commands) {
        out.push_back(editCommand(text));
    }
    // Comes after the commands, which quote the old name through this same reference. The
    // reference stays valid because groups_ isn't resized here.
    group.name = name;
    append(out, buddyListEvent());
    return out;
}

// A buddy in two groups counts twice. Three groups with 4, 0 and 2 buddies make 3 + 4 + 0 + 2 = 9
// entries.
std::size_t TOCSession::listEntries() const {
    std::size_t entries = groups_.size();
    for (const OSCARGroup& group : groups_) {
        entries += group.buddies.size();
    }
    return entries;
}

// Applies a change made on the server's side, so no edit command is built in answer. "INSERTED2"
// adds and any other word is taken as a removal. Before the session is online the list changes
// without a buddy list event.
Outputs TOCSession::serverListChange(std::string_view word, std::string_view rest) {
    const bool inserted = word == "INSERTED2";
    // There is at least one field even for an empty text, so f[0] can be read at once; the size
    // checks cover the others.
    const std::vector<std::string> f = toc_text::fields(rest);
    // Entries a change would add past the cap are dropped; what the list has stays.
    const auto roomFor = [&](std::size_t added) {
        // Adding nothing passes whatever the size of the list, so a removal from a known group or
        // a repeated insert isn't turned away at the cap.
        return added == 0 || listEntries() + added <= maxListEntries;
    };
    if (f[0] == "g" && f.size() >= 2) {
        if (inserted) {
            if (!groupNamed(f[1], false)) {
                if (!roomFor(1)) {
                    return droppedPastCap();
                }
                groups_.push_back(OSCARGroup{f[1], {}});
            }
        } else {
            std::erase_if(groups_, [&](const OSCARGroup& g) { return g.name == f[1]; });
        }
    } else if (f[0] == "b" && f.size() >= (inserted ? 4u : 3u)) {
        // An insert carries one more field ahead of the name: b, a field not read here, name,
        // group. A removal has b, name, group.
        const std::string& name = inserted ? f[2] : f[1];
        const std::string& groupName = inserted ? f[3] : f[2];
        if (name.empty()) {
            return {};
        }
        const std::string key = OSCAR::normalize(name);
        auto index = groupNamed(groupName, false);
        // Every listed name has a presence record: a name without one is in no group, found without a look
        // through a group of thousands.
        const bool known = buddies_.contains(key);
        const bool there = known && index &&
                           std::any_of(groups_[*index].buddies.begin(), groups_[*index].buddies.end(),
                                       [&](const std::string& e) { return OSCAR::normalize(e) == key; });
        // An insert counts 2 when both the group and the name are new, 1 when only the name is new
        // to the group, and 0 when the group has it already.
        if (!roomFor((index ? 0 : 1) + (inserted && !there ? 1 : 0))) {
            return droppedPastCap();
        }
        if (!index) {
            groups_.push_back(OSCARGroup{groupName, {}});
            index = groups_.size() - 1;
        }
        // For a removal this is the removal itself. For an insert it clears the old entry first,
        // so the name isn't doubled and takes the spelling and place of the latest insert.
        if (known) {
            std::erase_if(groups_[*index].buddies,
                          [&](const std::string& e) { return OSCAR::normalize(e) == key; });
        }
        if (inserted) {
            groups_[*index].buddies.push_back(name);
            buddies_.try_emplace(key, OSCARBuddy{.name = name});
        } else if (known && !listed(key)) {
            buddies_.erase(key);
        }
    } else {
        return {};
    }
    return phase_ == Phase::online ? buddyListEvent() : Outputs{};
}

// Profiles of others ----------------------------------------------------------------------------------

Outputs TOCSession::fetchInfo(std::string_view name) {
    const std::string key = OSCAR::normalize(name);
    std::optional<OSCAROutput> sent;
    // The key goes into the command without quotes, so isBareSafe has to pass it first; an empty
    // key, or one with a space or a quote in it, sends nothing.
    if (phase_ == Phase::online && toc_text::isBareSafe(key)) {
        sent = command("toc_get_info " + key);
    }
    if (!sent) {
        return {event(OSCAREvent::InfoUnavailable{std::string(name), "You're not signed on to AIM."})};
    }
    // Noted only once there is a command to send, so no request waits for an answer that can't
    // come. Asking again about the same buddy replaces the entry, with the newer spelling and a
    // later place in the order.
    infoAsked_[key] = InfoAsked{std::string(name), ++askOrder_};
    return {std::move(*sent)};
}

std::optional<std::string> TOCSession::takeEarliestInfo() {
    // The map is sorted by key, not by time, so the lowest order has to be searched for.
    const auto earliest =
        std::min_element(infoAsked_.begin(), infoAsked_.end(),
                         [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    if (earliest == infoAsked_.end()) {
        return std::nullopt;
    }
    std::string name = earliest->second.name;
    infoAsked_.erase(earliest);
    return name;
}

Outputs TOCSession::gotoURL(std::string_view rest) {
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos || rest.substr(0, colon) != "profile") {
        return {};
    }
    const std::string_view address = rest.substr(colon + 1);
    // Only the first colon splits: "profile:info?user=ann" gives the address "info?user=ann" and
    // the user "ann".
    const std::optional<std::string> user = toc_text::queryValue(address, "user");
    if (!user) {
        // The server answered a profile request in a form that names nobody. It answers in the order
        // asked, so the earliest waiting request is the one it spoiled: that one ends, saying why.
        Outputs out = miss(OSCARMiss::Kind::malformed, "GOTO_URL");
        if (const auto name = takeEarliestInfo()) {
            out.push_back(event(OSCAREvent::InfoUnavailable{
                *name,
                Sentence::of("Couldn't get %1's profile: the server's answer couldn't be read.", {*name})}));
        }
        return out;
    }
    // A page is fetched only for a profile the member is waiting for. An address for anyone else,
    // or a second answer to one request, is ignored.
    const auto asked = infoAsked_.find(OSCAR::normalize(*user));
    if (asked == infoAsked_.end()) {
        return {};
    }
    const std::string name = asked->second.name;
    infoAsked_.erase(asked);
    // The request moves from infoAsked_ to pages_ under a new link id, by which linkOpened,
    // linkReceived and linkClosed find it. They ignore an id that isn't in pages_.
    const LinkID id = ++lastLinkID_;
    // The page is asked for at the address the server gave, made safe for the request line.
    pages_[id] = Page{name, toc_text::requestTarget(address), {}};
    return {OSCAROutput::OpenLink{id, account_.host, account_.port}};
}

Outputs TOCSession::linkOpened(LinkID id) {
    const auto page = pages_.find(id);
    if (page == pages_.end()) {
        return {};
    }
    // The connection is asked to close after the response because linkClosed reads the page only
    // then; the length isn't taken from the headers.
    const std::string request = "GET /" + page->second.path + " HTTP/1.0\r\nHost: " + account_.host + ":" +
                                std::to_string(account_.port) + "\r\nConnection: close\r\n\r\n";
    return {OSCAROutput::SendLink{id, Bytes(request.begin(), request.end())}};
}

Outputs TOCSession::linkReceived(LinkID id, std::span<const uint8_t> bytes) {
    const auto page = pages_.find(id);
    // The size is tested before the chunk is added, so once the response has passed maxPage, later
    // chunks are dropped and the link simply runs to its end.
    if (page != pages_.end() && page->second.response.size() <= maxPage) {
        page->second.response.insert(page->second.response.end(), bytes.begin(), bytes.end());
    }
    return {};
}

Outputs TOCSession::linkClosed(LinkID id, std::optional<std::string> failure) {
    const auto found = pages_.find(id);
    if (found == pages_.end()) {
        return {};
    }
    // Moved out before the erase destroys the entry. With the entry gone, a second close of the
    // same link does nothing.
    const Page page = std::move(found->second);
    pages_.erase(found);
    const std::string response = OSCARText::decode(page.response);
    const std::string_view firstLine = std::string_view(response).substr(0, response.find("\r\n"));
    std::vector<std::string> words;
    // Splits the status line at spaces, skipping empty words: "HTTP/1.0 200 OK" gives three, and
    // the second is the status. An empty response gives no words and so an empty status.
    for (std::size_t start = 0; start < firstLine.size();) {
        const auto space = firstLine.find(' ', start);
        const auto end = space == std::string_view::npos ? firstLine.size() : space;
        if (end > start) {
            words.emplace_back(firstLine.substr(start, end - start));
        }
        start = end + 1;
    }
    const std::string status = words.size() >= 2 ? words[1] : std::string();
    const auto blank = response.find("\r\n\r\n");
    // The blank line ends the headers, and the page starts 4 bytes after its start. The link's own
    // failure isn't looked at here, so a 200 with its headers complete gives the profile even if
    // the link closed with an error.
    if (status == "200" && blank != std::string::npos) {
        const auto record = buddies_.find(OSCAR::normalize(page.name));
        // The buddy may not be on the list, since anyone's profile can be asked for. The name is
        // then the one the member wrote, and no presence is filled in.
        OSCARInfo info{.name = record != buddies_.end() ? record->second.name : page.name,
                       .profile = profile(std::string_view(response).substr(blank + 4))};
        if (record != buddies_.end()) {
            info.away = record->second.away;
            info.onlineSince = record->second.onlineSince;
            info.idleSince = record->second.idleSince;
            info.mobile = record->second.mobile;
            info.warning = record->second.warning;
        }
        return {event(OSCAREvent::Info{std::move(info)})};
    }
    Sentence reason;
    // Tested ahead of the link's failure, so a 404 is told as the buddy being signed off even when
    // the link also reported an error. A 200 without the blank line ends in one of the two later
    // branches.
    if (status == "404") {
        reason = Sentence::of("%1 isn't signed on.", {page.name});
    } else if (failure) {
        reason = Sentence::of("Couldn't get %1's profile: ", {page.name}) + Sentence::said(*failure);
    } else {
        reason = Sentence::of("Couldn't get %1's profile.", {page.name});
    }
    return {event(OSCAREvent::InfoUnavailable{page.name, std::move(reason)})};
}

// Keeps what stands between the first double break and the closing body tag:
// "Ann<br><br>Hi</BODY>" leaves "Hi". A mark that is missing cuts nothing. The search runs on a
// lowered copy, whose offsets fit the original because lowering ASCII letters keeps the length.
std::optional<std::string> TOCSession::profile(std::string_view page) {
    std::string kept(page);
    if (const auto breaks = toc_text::asciiLowered(kept).find("<br><br>"); breaks != std::string::npos) {
        kept = kept.substr(breaks + 8);
    }
    if (const auto body = toc_text::asciiLowered(kept).find("</body>"); body != std::string::npos) {
        kept = kept.substr(0, body);
    }
    std::string text = text_trim::characters(OSCARText::plain(kept), " \r\n");
    // A page with nothing but spaces and line breaks left counts as having no profile, not as an
    // empty one.
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace velmorin
