/*
 * Reads and writes one buddy-list entry in a fixed field order, and turns its order attribute into
 * a list of 16-bit ids and back.
 */
#include "oscar/wire/feedbag_item.hpp"

#include <algorithm>

namespace velmorin {
namespace {
constexpr uint16_t attrOrder = 0x00C8;
}

FeedbagItem FeedbagItem::read(OSCARReader& reader) {
    FeedbagItem item;
    item.name = reader.string16();
    item.groupID = reader.u16();
    item.itemID = reader.u16();
    item.classID = reader.u16();
    item.attributes = reader.tlvLBlock();
    return item;
}

void FeedbagItem::write(OSCARWriter& writer) const {
    writer.string16(name).u16(groupID).u16(itemID).u16(classID).tlvLBlock(attributes);
}

std::vector<uint16_t> FeedbagItem::order() const {
    std::vector<uint16_t> ids;
    if (const TLV* item = tlvs::first(attributes, attrOrder)) {
        // Ids are big-endian pairs; the bound drops a trailing odd byte and copes with an empty
        // value, so 01 02 03 gives only 0x0102.
        for (std::size_t i = 0; i + 1 < item->value.size(); i += 2) {
            ids.push_back(static_cast<uint16_t>((item->value[i] << 8) | item->value[i + 1]));
        }
    }
    return ids;
}

void FeedbagItem::setOrder(const std::vector<uint16_t>& ids) {
    OSCARWriter writer;
    for (uint16_t id : ids) {
        writer.u16(id);
    }
    // Old order items go first, since order() reads the earliest match and would miss one appended
    // behind them.
    std::erase_if(attributes, [](const TLV& item) { return item.tag == attrOrder; });
    attributes.emplace_back(attrOrder, std::move(writer.bytes));
}

} // namespace velmorin
