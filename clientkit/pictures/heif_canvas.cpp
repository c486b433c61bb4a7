#include "clientkit/pictures/heif_canvas.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace velmorin::HeifCanvas {
namespace {

// Reads big-endian numbers and byte runs; a read past the end makes it fail for good and gives nothing.
class Cursor {
public:
    explicit Cursor(std::string_view data) : data_(data) {}

    uint64_t number(std::size_t bytes) {
        if (!ok_ || bytes > 8 || remaining() < bytes) {
            ok_ = false;
            return 0;
        }
        uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value = (value << 8) | static_cast<unsigned char>(data_[at_ + i]);
        }
        at_ += bytes;
        return value;
    }
    std::string_view take(uint64_t count) {
        if (!ok_ || remaining() < count) {
            ok_ = false;
            return {};
        }
        const std::string_view out = data_.substr(at_, static_cast<std::size_t>(count));
        at_ += static_cast<std::size_t>(count);
        return out;
    }
    std::size_t remaining() const { return data_.size() - at_; }
    std::size_t position() const { return at_; }
    bool ok() const { return ok_; }

private:
    std::string_view data_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The boxes of a region in order, each as its type and body; false when one runs past the region.
bool eachBox(std::string_view region,
             const std::function<void(std::string_view type, std::string_view body)>& box) {
    Cursor cursor(region);
    while (cursor.remaining() > 0) {
        const std::size_t start = cursor.position();
        uint64_t size = cursor.number(4);
        const std::string_view type = cursor.take(4);
        if (size == 1) {
            size = cursor.number(8);
        } else if (size == 0) {
            size = region.size() - start;
        }
        const uint64_t header = cursor.position() - start;
        if (!cursor.ok() || size < header || size - header > cursor.remaining()) {
            return false;
        }
        box(type, cursor.take(size - header));
    }
    return true;
}

// Where an item's data lies: in the file or in the 'idat' box, as runs from a base.
struct Location {
    uint64_t method = 0;
    uint64_t base = 0;
    std::vector<std::pair<uint64_t, uint64_t>> extents;
};

// A grid or overlay item, by id.
struct Derived {
    uint64_t id = 0;
    bool overlay = false;
};

// The grid and overlay items ('iinf'), and every item's type by id; false when the box can't be read.
bool derivedItems(std::string_view iinf, std::vector<Derived>& items,
                  std::map<uint64_t, std::string_view>& types) {
    Cursor cursor(iinf);
    const uint64_t version = cursor.number(1);
    cursor.number(3);
    cursor.number(version == 0 ? 2 : 4);
    if (!cursor.ok()) {
        return false;
    }
    bool readable = true;
    const bool listed =
        eachBox(iinf.substr(cursor.position()), [&](std::string_view type, std::string_view body) {
            if (type != "infe") {
                return;
            }
            Cursor entry(body);
            const uint64_t entryVersion = entry.number(1);
            entry.number(3);
            if (entryVersion < 2) {
                return; // no item type: an old-style entry names no picture item
            }
            const uint64_t id = entry.number(entryVersion == 2 ? 2 : 4);
            entry.number(2);
            const std::string_view itemType = entry.take(4);
            readable = readable && entry.ok();
            if (entry.ok()) {
                types[id] = itemType;
            }
            if (entry.ok() && (itemType == "grid" || itemType == "iovl")) {
                items.push_back({.id = id, .overlay = itemType == "iovl"});
            }
        });
    return listed && readable;
}

// Whether every picture a derived item ('dimg' in 'iref') is made of is an item the decoder makes a
// picture of. libheif asserts, ending the program, on one that names an item of another type or none.
bool derivedFromPictures(std::string_view iref, const std::map<uint64_t, std::string_view>& types) {
    static constexpr std::string_view pictures[] = {"hvc1", "av01", "grid", "iden", "iovl"};
    Cursor cursor(iref);
    const uint64_t version = cursor.number(1);
    cursor.number(3);
    if (!cursor.ok()) {
        return false;
    }
    const std::size_t idSize = version == 0 ? 2 : 4;
    bool sound = true;
    const bool listed =
        eachBox(iref.substr(cursor.position()), [&](std::string_view type, std::string_view body) {
            if (type != "dimg") {
                return;
            }
            Cursor reference(body);
            reference.number(idSize);
            const uint64_t count = reference.number(2);
            for (uint64_t i = 0; reference.ok() && i < count; ++i) {
                const auto to = types.find(reference.number(idSize));
                sound = sound && to != types.end() &&
                        std::find(std::begin(pictures), std::end(pictures), to->second) != std::end(pictures);
            }
            sound = sound && reference.ok();
        });
    return listed && sound;
}

// The item locations ('iloc'); false when the box can't be read.
bool locations(std::string_view iloc, std::map<uint64_t, Location>& found) {
    Cursor cursor(iloc);
    const uint64_t version = cursor.number(1);
    cursor.number(3);
    const uint64_t sizes = cursor.number(1);
    const uint64_t moreSizes = cursor.number(1);
    const std::size_t offsetSize = static_cast<std::size_t>(sizes >> 4);
    const std::size_t lengthSize = static_cast<std::size_t>(sizes & 15);
    const std::size_t baseSize = static_cast<std::size_t>(moreSizes >> 4);
    const std::size_t indexSize = version == 1 || version == 2 ? static_cast<std::size_t>(moreSizes & 15) : 0;
    const uint64_t count = cursor.number(version < 2 ? 2 : 4);
    for (uint64_t item = 0; cursor.ok() && item < count; ++item) {
        Location location;
        const uint64_t id = cursor.number(version < 2 ? 2 : 4);
        if (version == 1 || version == 2) {
            location.method = cursor.number(2) & 15;
        }
        cursor.number(2); // data reference index
        location.base = cursor.number(baseSize);
        const uint64_t extents = cursor.number(2);
        for (uint64_t extent = 0; cursor.ok() && extent < extents; ++extent) {
            cursor.number(indexSize);
            const uint64_t offset = cursor.number(offsetSize);
            const uint64_t length = cursor.number(lengthSize);
            location.extents.emplace_back(offset, length);
        }
        found[id] = std::move(location);
    }
    return cursor.ok();
}

// The first `wanted` bytes of an item's data (fewer when it holds fewer); nothing when a run lies
// outside what it is taken from, or the data is kept in a way not read here.
std::optional<std::string> leadingBytes(const Location& location, std::string_view file,
                                        std::string_view idat, std::size_t wanted) {
    if (location.method > 1) {
        return std::nullopt;
    }
    const std::string_view from = location.method == 0 ? file : idat;
    std::string out;
    for (const auto& [offset, length] : location.extents) {
        if (out.size() >= wanted) {
            break;
        }
        if (location.base > from.size() || offset > from.size() - location.base) {
            return std::nullopt;
        }
        const uint64_t start = location.base + offset;
        // A length of 0 runs to the end.
        const uint64_t available = from.size() - start;
        if (length > available) {
            return std::nullopt;
        }
        const uint64_t taken = std::min<uint64_t>(length == 0 ? available : length, wanted - out.size());
        out += from.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(taken));
    }
    return out;
}

// The canvas an item's data declares (grid: version, flags, rows, columns; overlay: version, flags, four
// fill values), in pixels; nothing when the data is too short to say.
std::optional<uint64_t> canvasPixels(std::string_view data, bool overlay) {
    Cursor cursor(data);
    cursor.number(1);
    const uint64_t flags = cursor.number(1);
    cursor.number(overlay ? 8 : 2);
    const std::size_t field = (flags & 1) != 0 ? 4 : 2;
    const uint64_t width = cursor.number(field);
    const uint64_t height = cursor.number(field);
    if (!cursor.ok()) {
        return std::nullopt;
    }
    return width * height;
}

} // namespace

std::optional<uint64_t> largestDerived(std::string_view file) {
    std::string_view meta;
    eachBox(file, [&](std::string_view type, std::string_view body) {
        if (type == "meta" && meta.empty()) {
            meta = body;
        }
    });
    if (meta.size() < 4) {
        return 0; // no items at all: nothing for the decoder to allocate
    }
    std::string_view iinf;
    std::string_view iloc;
    std::string_view idat;
    std::string_view iref;
    bool hasItems = false;
    const bool read = eachBox(meta.substr(4), [&](std::string_view type, std::string_view body) {
        if (type == "iinf" && !hasItems) {
            iinf = body;
            hasItems = true;
        } else if (type == "iloc" && iloc.empty()) {
            iloc = body;
        } else if (type == "idat" && idat.empty()) {
            idat = body;
        } else if (type == "iref" && iref.empty()) {
            iref = body;
        }
    });
    std::vector<Derived> derived;
    std::map<uint64_t, std::string_view> types;
    if (!read || (hasItems && !derivedItems(iinf, derived, types))) {
        return std::nullopt;
    }
    if (!iref.empty() && !derivedFromPictures(iref, types)) {
        return std::nullopt;
    }
    if (derived.empty()) {
        return 0;
    }
    std::map<uint64_t, Location> placed;
    if (!locations(iloc, placed)) {
        return std::nullopt;
    }
    // Overlay and grid fields are at most 2 + 8 + 2 × 4 bytes.
    constexpr std::size_t longestHead = 18;
    uint64_t largest = 0;
    for (const Derived& item : derived) {
        const auto location = placed.find(item.id);
        if (location == placed.end()) {
            return std::nullopt;
        }
        const auto head = leadingBytes(location->second, file, idat, longestHead);
        if (!head) {
            return std::nullopt;
        }
        const std::optional<uint64_t> pixels = canvasPixels(*head, item.overlay);
        if (!pixels) {
            return std::nullopt;
        }
        largest = std::max(largest, *pixels);
    }
    return largest;
}

} // namespace velmorin::HeifCanvas
