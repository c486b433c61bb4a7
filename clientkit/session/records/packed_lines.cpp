/*
 * Writes chat lines as one run of bytes and reads them back. packed() passes each line to put(),
 * which picks a form by the value's type and walks a record's field table; unpacked() walks the
 * same table with a Reader. Neither field names nor type marks are written, so put() and
 * Reader::get() must agree branch by branch in form and order. Lines follow one another with no
 * count in front, until the bytes end.
 */
#include "clientkit/session/records/packed_lines.hpp"

#include "protocol/records/outside_bytes.hpp"

#include <concepts>
#include <cstring>
#include <type_traits>

namespace velmorin::PackedLines {
namespace {

// A length or a count in as few bytes as it needs, seven bits a byte.
void putCount(std::string& out, std::size_t count) {
    // The lowest seven bits go first, and a set high bit says more follow: 300 becomes 0xAC 0x02.
    // The loop runs once before it tests, so 0 still takes one byte.
    do {
        const auto low = static_cast<unsigned char>(count & 0x7F);
        count >>= 7;
        out.push_back(static_cast<char>(count != 0 ? low | 0x80 : low));
    } while (count != 0);
}

// Copies the value at its full size in the machine's own byte order, with no length before it;
// Reader::fixed() must ask for the same type to stay in step.
template <class T> void putFixed(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <class T> void put(std::string& out, const T& value);

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// The order of the branches matters: bool is also an arithmetic type, so it has to be tested
// first, here and in Reader::get().
template <class T> void put(std::string& out, const T& value) {
    if constexpr (std::derived_from<T, std::string>) {
        putCount(out, value.size());
        out.append(value);
    } else if constexpr (std::is_same_v<T, OutsideWords>) {
        put(out, utf8Of(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        out.push_back(value ? '\1' : '\0');
    } else if constexpr (std::is_enum_v<T>) {
        putCount(out, static_cast<std::size_t>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        putFixed(out, value);
    } else if constexpr (std::is_same_v<T, Date>) {
        putFixed(out, value.time_since_epoch().count());
    } else if constexpr (std::is_same_v<T, QUuid>) {
        // This form is always 16 bytes, so no length is written.
        const QByteArray bytes = value.toRfc4122();
        out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else if constexpr (std::is_same_v<T, ChatLineDelivery>) {
        // All three parts are written whatever the state is, so the reader can take them without
        // looking at it first.
        put(out, value.state());
        put(out, value.reason().sent());
        put(out, value.reason().spans);
    } else if constexpr (IsOptional<T>::value) {
        put(out, value.has_value());
        if (value) {
            put(out, *value);
        }
    } else if constexpr (IsVector<T>::value) {
        putCount(out, value.size());
        for (const auto& item : value) {
            put(out, item);
        }
    } else {
        static_assert(Record<T>, "a field of a chat line that can't be packed");
        forEachField<T>([&](const auto& field) { put(out, value.*(field.member)); });
    }
}

// Reads the bytes from the front; once one read fails every later one fails too.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return bytes_.empty(); }

    template <class T> void get(T& value) {
        if constexpr (std::derived_from<T, std::string>) {
            // A failed count gives 0 and clears ok_, so take() refuses even that empty read and
            // the text stays as it was.
            const std::size_t size = count();
            if (take(size)) {
                value.assign(taken_);
            }
        } else if constexpr (std::is_same_v<T, OutsideWords>) {
            get(utf8Of(value));
        } else if constexpr (std::is_same_v<T, bool>) {
            if (take(1)) {
                value = taken_[0] != '\0';
            }
        } else if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(count());
        } else if constexpr (std::is_arithmetic_v<T>) {
            fixed(value);
        } else if constexpr (std::is_same_v<T, Date>) {
            Date::rep ticks = 0;
            fixed(ticks);
            value = Date(Date::duration(ticks));
        } else if constexpr (std::is_same_v<T, QUuid>) {
            if (take(16)) {
                value = QUuid::fromRfc4122(QByteArrayView(taken_.data(), 16));
            }
        } else if constexpr (std::is_same_v<T, ChatLineDelivery>) {
            ChatLineDelivery::State state{};
            std::string reason;
            std::vector<TextSpan> spans;
            get(state);
            get(reason);
            get(spans);
            // The reason and its spans are used only for a failed line, but they had to be read in
            // every state to reach the next field.
            switch (state) {
            case ChatLineDelivery::State::delivered:
                value = ChatLineDelivery::delivered();
                break;
            case ChatLineDelivery::State::sending:
                value = ChatLineDelivery::sending();
                break;
            case ChatLineDelivery::State::stored:
                value = ChatLineDelivery::stored();
                break;
            case ChatLineDelivery::State::failed:
                value = ChatLineDelivery::failed(Sentence::noted(reason, std::move(spans)));
                break;
            }
        } else if constexpr (IsOptional<T>::value) {
            bool present = false;
            get(present);
            if (present && ok_) {
                get(value.emplace());
            }
        } else if constexpr (IsVector<T>::value) {
            const std::size_t size = count();
            // Each item takes a byte at least: a count past the bytes left is a fault, not an allocation.
            if (size > bytes_.size()) {
                ok_ = false;
            }
            for (std::size_t i = 0; i < size && ok_; ++i) {
                get(value.emplace_back());
            }
        } else {
            forEachField<T>([&](const auto& field) { get(value.*(field.member)); });
        }
    }

private:
    bool take(std::size_t size) {
        // Nothing is consumed on a failure, so atEnd() can stay false; a loop over the bytes must
        // test ok() as well.
        if (!ok_ || size > bytes_.size()) {
            ok_ = false;
            return false;
        }
        taken_ = bytes_.substr(0, size);
        bytes_.remove_prefix(size);
        return true;
    }
    std::size_t count() {
        std::size_t value = 0;
        // Takes ten bytes at most, at shifts 0 to 63. For 0xAC 0x02 the first byte gives 44 and
        // the second 2 << 7 = 256, together 300. Running out of bytes, or a tenth byte that still
        // says more follow, is a failure.
        for (int shift = 0; shift < 64 && take(1); shift += 7) {
            const auto byte = static_cast<unsigned char>(taken_[0]);
            value |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        ok_ = false;
        return 0;
    }
    template <class T> void fixed(T& value) {
        if (take(sizeof(T))) {
            std::memcpy(&value, taken_.data(), sizeof(T));
        }
    }

    // Both are views into the caller's bytes, which must outlive the reader; taken_ is the piece
    // take() cut off last, and the next take() replaces it.
    std::string_view bytes_;
    std::string_view taken_;
    bool ok_ = true;
};

} // namespace

std::string packed(const std::vector<ChatLine>& lines) {
    std::string out;
    for (const ChatLine& line : lines) {
        put(out, line);
    }
    return out;
}

std::vector<ChatLine> unpacked(std::string_view bytes) {
    std::vector<ChatLine> lines;
    Reader reader(bytes);
    while (!reader.atEnd()) {
        ChatLine line;
        reader.get(line);
        // Tested before the line is added, so a line that broke off partway, with some fields
        // already filled, is dropped.
        if (!reader.ok()) {
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace velmorin::PackedLines
