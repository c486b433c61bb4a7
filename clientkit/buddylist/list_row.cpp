#include "clientkit/buddylist/list_row.hpp"

#include "clientkit/outside/networks.hpp"
#include "oscar/oscar.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {

std::string ListRow::id() const {
    if (const Presence* presence = this->presence()) {
        return unicode::lowercased(presence->name);
    }
    const Outside& row = std::get<Outside>(row_);
    std::string id(1, '\0');
    id += "aim:";
    id += row.connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    id += ':';
    id += row.group;
    id += '\0';
    id += OSCAR::normalize(row.buddy.name);
    return id;
}

const std::string& ListRow::name() const {
    if (const Presence* presence = this->presence()) {
        return presence->name;
    }
    return std::get<Outside>(row_).buddy.name;
}

std::string ListRow::sortKey(std::string_view name) {
    return unicode::nfc(unicode::lowercased(name));
}

bool ListRow::byName(const ListRow& a, const ListRow& b) {
    return a.sortKey() < b.sortKey();
}

} // namespace velmorin
