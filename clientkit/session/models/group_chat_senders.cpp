// Who wrote a group chat's line: the chat lists a number under each member's name, and a line under
// that name from another number is another account's, pointed out by the rule an IM's sender meets.
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/caseless_key.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// The identity warning the record's line needs, or nothing. It names the member as the chat or the
// list spells them, so that another spelling of the name is no second account.
std::optional<Sentence> otherAccountNote(const GroupChatMessage& record,
                                         const std::optional<GroupChatMember>& held,
                                         std::optional<int64_t> me) {
    if (record.kind != GroupChatMessage::message || !record.fromNumber || record.fromNumber == me || !held) {
        return std::nullopt;
    }
    return IMRules::identityNote(utf8Of(held->name), record.fromNumber, std::nullopt, held->number);
}

} // namespace

std::optional<GroupChatMember> GroupChats::member(const std::string& chat, const std::string& name) {
    const auto known = state_.groupChats.find(chat);
    if (known == state_.groupChats.end()) {
        return std::nullopt;
    }
    auto keys = memberKeys_.find(chat);
    if (keys == memberKeys_.end()) {
        std::map<std::string, GroupChatMember> members;
        for (const GroupChatMember& member : known->second.members) {
            members.insert_or_assign(unicode::caselessKey(utf8Of(member.name)), member);
        }
        keys = memberKeys_.emplace(chat, std::move(members)).first;
    }
    const auto found = keys->second.find(unicode::caselessKey(name));
    return found != keys->second.end() ? std::optional(found->second) : std::nullopt;
}

std::optional<GroupChatMember> GroupChats::heldMember(const std::string& chat, const std::string& name) {
    if (std::optional<GroupChatMember> listed = member(chat, name)) {
        return listed;
    }
    // Someone the chat no longer lists is who the session knows by the name.
    const std::string key = unicode::lowercased(name);
    if (const std::optional<int64_t> number = session_.buddyList().number(key)) {
        return GroupChatMember{.name = session_.buddyList().shownName(key).value_or(name), .number = *number};
    }
    return std::nullopt;
}

std::vector<GroupChatMessage> GroupChats::withSendersChecked(const std::string& chat,
                                                             const std::vector<GroupChatMessage>& records) {
    const std::optional<int64_t> me = session_.account().accountNumber();
    std::vector<GroupChatMessage> shown = records;
    for (GroupChatMessage& record : shown) {
        if (otherAccountNote(record, heldMember(chat, utf8Of(record.from)), me)) {
            record.from = IMRules::otherAccountName(utf8Of(record.from), *record.fromNumber);
        }
    }
    return shown;
}

void GroupChats::noteOtherAccounts(const std::string& chat, const std::vector<GroupChatMessage>& records) {
    const std::optional<int64_t> me = session_.account().accountNumber();
    const auto held = state_.groupChatLines.find(chat);
    if (held == state_.groupChatLines.end()) {
        return;
    }
    std::vector<ChatLine>& lines = held->second;
    bool noted = false;
    for (const GroupChatMessage& record : records) {
        const std::optional<Sentence> note =
            otherAccountNote(record, heldMember(chat, utf8Of(record.from)), me);
        if (!note || IMRules::holdsWarning(lines, note->text)) {
            continue;
        }
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const ChatLine& shown) { return shown.serverID == record.id; });
        if (line == lines.end()) {
            continue;
        }
        // Numbered as its line, so that it stays just before it whatever history is merged later.
        ChatLine warning = ChatLine::note(*note, ChatLine::Kind::warning);
        warning.seq = line->seq;
        lines.insert(line, std::move(warning));
        noted = true;
    }
    if (noted && !announcedTrim(chat, lines)) {
        emit linesReplaced(chat);
    }
}

} // namespace velmorin
