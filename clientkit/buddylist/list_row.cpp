/*
 * Builds a buddy list row from either a member or an outside buddy, and works out its id and sort
 * key once, in the constructor. Sorting then compares stored keys without folding names again.
 */
#include "clientkit/buddylist/list_row.hpp"

#include "clientkit/outside/networks.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {

ListRow ListRow::velmorin(Presence presence) {
    return ListRow(std::move(presence));
}

ListRow ListRow::aim(OSCARBuddy buddy, NetworkConnection& connection, std::string group) {
    // The row keeps only the connection's address and doesn't own it.
    return ListRow(Outside{std::move(buddy), &connection, std::move(group)});
}

ListRow::ListRow(std::variant<Presence, Outside> row) : row_(std::move(row)) {
    if (const Presence* presence = this->presence()) {
        id_ = lowered(utf8Of(presence->name));
        // The id is already lower-cased, so only normalization is left to do.
        sortKey_ = unicode::nfc(id_);
        return;
    }
    const Outside& outside = std::get<Outside>(row_);
    const std::string key = screenNameKey(outside.buddy.name);
    // Built by count because a literal beginning with NUL would be read as an empty C string.
    id_ = std::string(1, '\0') +
          "aim:" + outside.connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + ':' +
          outside.group + '\0' + key;
    sortKey_ = sortKey(outside.buddy.name);
}

std::string ListRow::screenNameKey(std::string_view name) {
    std::string key = lowered(name);
    // Makes "John Doe" and "johndoe" one key; the sort key keeps its spaces.
    std::erase(key, ' ');
    return key;
}

std::string ListRow::lowered(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return lower;
    }
    return unicode::lowercased(name);
}

const std::string& ListRow::name() const {
    if (const Presence* presence = this->presence()) {
        return utf8Of(presence->name);
    }
    return std::get<Outside>(row_).buddy.name;
}

std::string ListRow::sortKey(std::string_view name) {
    return unicode::nfc(lowered(name));
}

bool ListRow::byName(const ListRow& a, const ListRow& b) {
    return a.sortKey() < b.sortKey();
}

} // namespace velmorin
