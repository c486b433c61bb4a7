/*
 * Gives a chat its display title: the stored name, or one built in a single pass over the members
 * in their stored order.
 */
#include "protocol/records/chats/group_chat.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {

OutsideWords GroupChat::title(const std::optional<std::string>& me) const {
    if (!name.empty()) {
        return name;
    }
    // Without `me`, only a member with an empty name is left out.
    const std::string_view self = me ? std::string_view(*me) : std::string_view();
    std::string joined;
    std::size_t remaining = 0;
    for (const GroupChatMember& member : members) {
        if (unicode::caseInsensitiveEqual(utf8Of(member.name), self)) {
            continue;
        }
        // Counts members added, so the comma precedes all but the first: without Ann, the members
        // Ann, Bo and Cy give "Bo, Cy".
        if (remaining++ > 0) {
            joined += ", ";
        }
        joined += utf8Of(member.name);
    }
    return remaining > 0 ? OutsideWords(joined) : OutsideWords("Just you");
}

} // namespace velmorin
