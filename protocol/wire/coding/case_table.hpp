#pragma once
// A message set with labelled cases: one record struct per case and one table that names them.
//
//     using ClientCases = CaseTable<Tagging::request,
//         Case<"signOn", client::SignOn>,
//         Case<"ping", client::Ping>>;
//     using ClientMessage = ClientCases::Message;          // std::variant<client::SignOn, client::Ping>
//     template <> struct MessageSetOf<ClientMessage> { using Cases = ClientCases; };
//
// A large set is joined from one CaseList per family (JoinedCaseTable) and is a class over the variant
// (client_message.hpp), so that what instantiates code for every case is compiled once.
//
// A case struct is an ordinary record (fields() lists its fields, an empty table for none), so its
// coding comes from the record mechanism; the table adds only the name. Adding a case is one struct
// and one row. The frame codec and message coding work for every set declared this way.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

namespace velmorin {

// A text usable as a template argument, so a table row can carry its case name.
template <std::size_t N> struct CaseName {
    char text[N]{};
    constexpr CaseName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// Where a server sends a case: anywhere, or only within what another case began, named by one of its
// fields (dotted for a field of a record in it) — an offer in a room the member is in, a line in a chat
// they joined, an update of a challenge they were sent.
struct Anywhere {};
template <CaseName Begun, CaseName NamedBy> struct Within {
    static constexpr std::string_view begun = Begun.view();
    static constexpr std::string_view namedBy = NamedBy.view();
};

template <CaseName Name, class T, class Context = Anywhere> struct Case {
    using Type = T;
    using Where = Context;
    static constexpr std::string_view name = Name.view();
};

// Which tag a set's frames carry: the asking direction's "id" or the answering direction's "re".
enum class Tagging { request, reply };

// A group of rows that a larger table takes whole, so each family of cases lives in its own file:
//     using SessionCases = CaseList<Case<"signOn", SignOn>, Case<"ping", Ping>>;
//     using ClientCases = JoinedCaseTable<Tagging::request, SessionCases, RoomCases>;
template <class... Rows> struct CaseList { static constexpr std::size_t size = sizeof...(Rows); };

// The families a table was joined from, in order; their coding can be compiled one family at a time.
template <class... Lists> struct CaseFamilies {};

template <Tagging T, class... Rows> struct CaseTable {
    using Message = std::variant<typename Rows::Type...>;
    using Families = CaseFamilies<CaseList<Rows...>>;
    static constexpr Tagging tagging = T;
    static constexpr std::size_t size = sizeof...(Rows);
    // Case names in declaration order, so names[message.index()] names a message.
    static constexpr std::array<std::string_view, size> names{Rows::name...};

    // The position of the case with exactly this name, or none.
    static constexpr std::optional<std::size_t> indexOf(std::string_view name) {
        const auto it =
            std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](const Entry& entry, std::string_view key) { return entry.name < key; });
        if (it == sorted.end() || it->name != name) {
            return std::nullopt;
        }
        return it->index;
    }

    static constexpr std::string_view nameOf(const Message& message) { return names[message.index()]; }

    // The position of the case whose struct is Struct, or `size` when it is no case of the set.
    template <class Struct>
    static constexpr std::size_t positionOf = [] {
        constexpr bool same[]{std::is_same_v<Struct, typename Rows::Type>...};
        std::size_t i = 0;
        while (i < size && !same[i]) {
            ++i;
        }
        return i;
    }();

private:
    struct Entry {
        std::string_view name;
        std::size_t index;
    };
    static constexpr std::array<Entry, size> sorted = [] {
        std::array<Entry, size> entries{};
        for (std::size_t i = 0; i < size; ++i) {
            entries[i] = Entry{names[i], i};
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries;
    }();
    static constexpr bool namesAreUnique = [] {
        for (std::size_t i = 1; i < size; ++i) {
            if (sorted[i - 1].name == sorted[i].name) {
                return false;
            }
        }
        return true;
    }();
    static_assert(namesAreUnique, "two cases of one message set share a name");
    template <class Row> static constexpr bool beganInSet() {
        if constexpr (std::is_same_v<typename Row::Where, Anywhere>) {
            return true;
        } else {
            return std::find(names.begin(), names.end(), Row::Where::begun) != names.end();
        }
    }
    static_assert((beganInSet<Rows>() && ...), "a case is sent within a case its set doesn't have");
};

namespace detail {
template <Tagging T, class... Lists> struct JoinCases;
template <Tagging T, class... Rows> struct JoinCases<T, CaseList<Rows...>> {
    using Table = CaseTable<T, Rows...>;
};
template <Tagging T, class... First, class... Second, class... Rest>
struct JoinCases<T, CaseList<First...>, CaseList<Second...>, Rest...>
    : JoinCases<T, CaseList<First..., Second...>, Rest...> {};
} // namespace detail

template <Tagging T, class... Lists> struct JoinedCaseTable : detail::JoinCases<T, Lists...>::Table {
    using Families = CaseFamilies<Lists...>;
};

// Maps a message type (the table's variant, or a class over it) back to its table; specialise once per set.
template <class Message> struct MessageSetOf;

template <class Message>
concept MessageSet = requires {
    typename MessageSetOf<Message>::Cases;
}
&&std::derived_from<Message, typename MessageSetOf<Message>::Cases::Message>;

} // namespace velmorin
