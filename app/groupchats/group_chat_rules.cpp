/*
 * Works out the words, sums and orders that the group-chat views show, from the arguments alone
 * and with no state kept between calls. Optional fields of a chat fall back to a plain value, such
 * as not muted or nothing unread, so a sparse record still gives a full answer. Names are compared
 * in a canonical form but shown or sent as they were given. Some results feed others: inChat gives
 * the names that pickable leaves out, and notInvited gives the count that shortfall puts into
 * words.
 */
#include "app/groupchats/group_chat_rules.hpp"

#include "clientkit/buddylist/list_row.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/unicode/white_space.hpp"

#include <algorithm>
#include <charconv>

namespace velmorin::GroupChatRules {

std::string_view absentText(Absence absence) {
    switch (absence) {
    case Absence::signedOff:
        return "You were signed off.";
    case Absence::leftOrDeleted:
        return "You left it, or it was deleted.";
    }
    // Reached only by a value outside the enum, which gives an empty view.
    return {};
}
namespace {

std::string decimal(int64_t number) {
    // The longest int64_t has 19 digits and a sign, so 24 characters hold any value and to_chars
    // can't run out of room. It writes no closing zero, hence the string built from both ends.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

bool isOnline(const GroupChatMember& member) {
    return member.online.value_or(false);
}

// A typed number: "#42" or "42".
std::optional<int64_t> typedNumber(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    // The empty check is needed because all_of is true for no characters, as after a lone "#". The
    // digit check also turns away "-5", which from_chars would read as a number.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits too many for int64_t make from_chars report an error, so such a text is no number at
    // all instead of a clipped one.
    return error == std::errc() && end == text.data() + text.size() ? std::optional<int64_t>(number)
                                                                    : std::nullopt;
}

} // namespace

std::string counts(const GroupChat& chat, Invitees invitees) {
    const auto online = std::count_if(chat.members.begin(), chat.members.end(), isOnline);
    std::string text =
        decimal(static_cast<int64_t>(chat.members.size())) + " people \u00B7 " + decimal(online) + " online";
    // An invited list that is there but empty counts as none, so the line never says "0 invited".
    if (invitees == Invitees::shown && chat.invited && !chat.invited->empty()) {
        text += " \u00B7 " + decimal(static_cast<int64_t>(chat.invited->size())) + " invited";
    }
    return text;
}

Sentence markedTitle(const OutsideWords& title, const GroupChat& chat) {
    Sentence marked;
    marked += Sentence::outside(title);
    if (chat.muted.value_or(false)) {
        marked += " \U0001F515";
    }
    return marked;
}

Sentence windowTitle(const OutsideWords& title) {
    return Sentence::of("%1 \u2014 Group Chat", {title});
}

std::optional<Sentence> typingLine(const std::set<std::string>& typers) {
    if (typers.empty()) {
        return std::nullopt;
    }
    if (typers.size() == 1) {
        return Sentence::of("%1 is typing\u2026", {*typers.begin()});
    }
    // Each name is brought to its canonical form once, and only the first few are put in order: a
    // server naming thousands costs one pass, not a sort of them all.
    std::vector<std::pair<std::string, std::string_view>> names;
    names.reserve(typers.size());
    for (const std::string& name : typers) {
        names.emplace_back(unicode::nfc(name), name);
    }
    // Never more than there are names, as partial_sort must not be given a middle past the end.
    const std::size_t named = std::min(names.size(), typersNamed);
    // Pairs compare by the canonical form first and by the name as given only when those are
    // equal.
    std::partial_sort(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(named), names.end());
    Sentence line;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) {
            line += ", ";
        }
        // The name as the server gave it, not its canonical form. The view points into typers,
        // which outlives this loop.
        line += Sentence::outside(names[i].second);
    }
    // With 19 names shown, 25 typers end in " and 6 more".
    if (names.size() > named) {
        line += Sentence::words(" and " + decimal(static_cast<int64_t>(names.size() - named)) + " more");
    }
    return line + " are typing\u2026";
}

std::optional<Outgoing> outgoing(const std::string& draft, const std::vector<TextStyle::Span>& spans) {
    unicode::Trimmed trimmed = unicode::trimmedWhiteSpace(draft);
    if (trimmed.text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<int64_t>(trimmed.leadUtf16);
    Outgoing result{.text = std::move(trimmed.text), .spans = spans};
    // Spans count from the start of the draft, so they must follow the cut. In "  hi" a span from
    // 2 to 4 over the word becomes 0 to 2.
    for (TextStyle::Span& span : result.spans) {
        span.from -= lead;
        span.to -= lead;
    }
    return result;
}

std::vector<const GroupChat*> sortedChats(const GroupChatsByID& chats) {
    std::vector<const GroupChat*> sorted;
    sorted.reserve(chats.size());
    for (const auto& [id, chat] : chats) {
        sorted.push_back(&chat);
    }
    // Being stable, the sort leaves chats with equal times in the order of the map, so they don't
    // change places between calls. The pointers lead into chats and hold only while its entries
    // stay.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GroupChat* a, const GroupChat* b) {
        return a->lastAt.value_or(0) > b->lastAt.value_or(0);
    });
    return sorted;
}

std::string sectionHeader(std::size_t chats) {
    return "Group Chats (" + decimal(static_cast<int64_t>(chats)) + ")";
}

Sentence invitedBy(const GroupChatInvite& invite) {
    return invite.from ? Sentence::outside(*invite.from) + " invited you" : Sentence("You're invited");
}

std::optional<std::string> unreadBadge(const GroupChat& chat) {
    const int64_t unread = chat.unread.value_or(0);
    // Zero and negative counts give no badge.
    return unread >= 1 ? std::optional<std::string>(decimal(unread)) : std::nullopt;
}

std::vector<MenuEntry> menu(const GroupChat& chat, OpenItem open) {
    std::vector<MenuEntry> entries;
    if (open == OpenItem::shown) {
        entries.push_back({"Open", MenuCommand::open});
    }
    entries.push_back({"Invite Someone\u2026", MenuCommand::invite});
    entries.push_back({"Rename\u2026", MenuCommand::rename});
    // The label names what a press will do, not the present state; GroupChatMenu::fill sends the
    // opposite of the same flag.
    entries.push_back(
        {chat.muted.value_or(false) ? "Unmute Notifications" : "Mute Notifications", MenuCommand::mute});
    // An entry without a command is the divider, which sets leaving apart from the rest.
    entries.push_back({"", std::nullopt});
    entries.push_back({"Leave Group Chat", MenuCommand::leave, true});
    return entries;
}

bool codePointLess(std::string_view a, std::string_view b) {
    if (a == b) {
        return false;
    }
    // NFC text in UTF-8 orders by its bytes as it does by its code points.
    return unicode::nfc(a) < unicode::nfc(b);
}

std::vector<Presence> pickable(const Buddies& buddies, const std::set<std::string>& excluding) {
    struct Entry {
        std::string key;
        Presence presence;
    };
    // Canonically equivalent names are one name.
    std::set<std::string> left;
    for (const std::string& name : excluding) {
        // Only brought to canonical form, not lower-cased: the caller passes names already
        // lower-cased, as inChat returns them.
        left.insert(unicode::nfc(name));
    }
    std::vector<Entry> entries;
    for (const auto& [key, presence] : buddies) {
        if (presence.pending.value_or(false)) {
            continue;
        }
        // Worked out once for each buddy and kept beside the presence, so that the sort below
        // needn't make it anew at each comparison.
        std::string sortKey = OutsideText::sortKey(presence.name);
        if (left.contains(sortKey)) {
            continue;
        }
        entries.push_back({std::move(sortKey), presence});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const bool aOff = a.presence.status == Status::offline;
        const bool bOff = b.presence.status == Status::offline;
        if (aOff != bOff) {
            // The two differ here, so a goes first exactly when b is the one offline.
            return bOff;
        }
        return a.key < b.key;
    });
    std::vector<Presence> result;
    result.reserve(entries.size());
    for (Entry& entry : entries) {
        result.push_back(std::move(entry.presence));
    }
    return result;
}

std::vector<std::string> names(const std::set<std::string>& picked, const std::string& others) {
    std::vector<std::string> result(picked.begin(), picked.end());
    std::stable_sort(result.begin(), result.end(), codePointLess);
    std::size_t start = 0;
    // With "Ann, ,Bob" the cuts fall at 3, 5 and the end, 9: "Ann" and "Bob" are kept and the
    // blank piece is dropped. Start then becomes 10, which ends the loop. An empty text takes one
    // pass and adds nothing.
    while (start <= others.size()) {
        // Without a further comma find returns npos, which min turns into the end of the text.
        const std::size_t comma = std::min(others.find(',', start), others.size());
        std::string piece = unicode::trimmedBlanks(std::string_view(others).substr(start, comma - start));
        if (!piece.empty()) {
            result.push_back(std::move(piece));
        }
        start = comma + 1;
    }
    return result;
}

std::set<std::string> inChat(const GroupChat& chat) {
    std::set<std::string> names;
    for (const GroupChatMember& member : chat.members) {
        // The same key for members and invitees, so someone in both lists is held once.
        names.insert(OutsideText::lowercasedKey(member.name));
    }
    for (const GroupChatMember& member : chat.invited.value_or(std::vector<GroupChatMember>{})) {
        names.insert(OutsideText::lowercasedKey(member.name));
    }
    return names;
}

std::string newChatCaption() {
    return "Talk with up to " + decimal(GroupChat::maximumMembers - 1) +
           " people at once. They get an invitation to join, and messages wait for anyone who's away.";
}

std::size_t notInvited(const std::vector<std::string>& asked, const GroupChat& chat) {
    std::vector<GroupChatMember> people = chat.members;
    if (chat.invited) {
        // An invited person counts as reached, though not yet a member.
        people.insert(people.end(), chat.invited->begin(), chat.invited->end());
    }
    std::set<std::string> counted;
    for (const std::string& name : asked) {
        // The key under which a missing name is counted, so "Ann" and "ann" make one person.
        const std::string folded = unicode::caseFolded(unicode::nfc(name));
        if (counted.contains(folded)) {
            continue;
        }
        const std::optional<int64_t> number = typedNumber(name);
        const bool found = std::any_of(people.begin(), people.end(), [&](const GroupChatMember& member) {
            // The number is tried beside the name, not instead of it, so a screen name made only
            // of digits is still found by name.
            return OutsideText::sameIgnoringCase(member.name, name) || (number && member.number == *number);
        });
        if (!found) {
            // Only missing names are kept, so the size of the set is the answer.
            counted.insert(folded);
        }
    }
    return counted.size();
}

std::optional<std::string> shortfall(std::size_t count) {
    if (count == 0) {
        return std::nullopt;
    }
    return (count == 1 ? std::string("One person") : decimal(static_cast<int64_t>(count)) + " people") +
           " couldn't be invited.";
}

Sentence joinedRefusals(const std::vector<Sentence>& refusals) {
    Sentence text;
    for (const Sentence& refusal : refusals) {
        // The space goes before each sentence but the first, so a single refusal stands unchanged.
        text += (text.empty() ? "" : " ") + refusal;
    }
    return text;
}

} // namespace velmorin::GroupChatRules
