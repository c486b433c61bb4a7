#pragma once
// One item of the server-side buddy list.
#include "oscar/wire/oscar_reader.hpp"

namespace velmorin {

struct FeedbagItem {
    std::string name;
    uint16_t groupID = 0;
    uint16_t itemID = 0;
    uint16_t classID = 0;
    TLVs attributes;

    static FeedbagItem read(OSCARReader& reader);
    void write(OSCARWriter& writer) const;

    // The ids kept in the order attribute (tag 200): a group's members or the root's groups.
    std::vector<uint16_t> order() const;
    void setOrder(const std::vector<uint16_t>& ids);

    bool operator==(const FeedbagItem&) const = default;
};

} // namespace velmorin
