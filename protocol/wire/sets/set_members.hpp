#pragma once
// The bodies of a message set's copy, move and construction from a case (sets/*_message_*.cpp). Each
// reaches its case through a table indexed by position and builds it with emplace, which places the
// case directly: the variant's own copy and move build case k through k nested union constructors, a
// few thousand of them for a set of a hundred cases.
#include <array>
#include <cstddef>
#include <utility>
#include <variant>

namespace velmorin::sets {

namespace detail {

// The copiers of the cases at First + I.
template <class M, std::size_t First, std::size_t... I> constexpr auto copiers(std::index_sequence<I...>) {
    using Variant = typename M::Variant;
    return std::array<void (*)(M&, const M&), sizeof...(I)>{+[](M& to, const M& from) {
        to.template emplace<First + I>(*std::get_if<First + I>(static_cast<const Variant*>(&from)));
    }...};
}

template <class M, std::size_t... I> constexpr auto movers(std::index_sequence<I...>) {
    using Variant = typename M::Variant;
    return std::array<void (*)(M&, M&), sizeof...(I)>{+[](M& to, M& from) {
        to.template emplace<I>(std::move(*std::get_if<I>(static_cast<Variant*>(&from))));
    }...};
}

template <class M, std::size_t... I> constexpr auto placers(std::index_sequence<I...>) {
    return std::array<void (*)(M&, void*), sizeof...(I)>{+[](M& to, void* value) {
        to.template emplace<I>(
            std::move(*static_cast<std::variant_alternative_t<I, typename M::Variant>*>(value)));
    }...};
}

template <class M>
constexpr auto positions = std::make_index_sequence<std::variant_size_v<typename M::Variant>>{};

} // namespace detail

// A set's copy compiles every case's copy, which took one file over twenty seconds: it is compiled in
// Parts files instead, each instantiating copyPart<M, Part, Parts> for its share of the positions (the
// others declare it extern) and copyCase calling them in turn.
template <class M, std::size_t Part, std::size_t Parts> bool copyPart(M& to, const M& from) {
    constexpr std::size_t size = std::variant_size_v<typename M::Variant>;
    constexpr std::size_t first = size * Part / Parts;
    constexpr std::size_t last = size * (Part + 1) / Parts;
    static constexpr auto table = detail::copiers<M, first>(std::make_index_sequence<last - first>{});
    const std::size_t position = from.index();
    if (position < first || position >= last) {
        return false;
    }
    table[position - first](to, from);
    return true;
}

// Copies `from`'s case into `to`, a message just made with its first case. A message left without a
// case (only a throwing emplace leaves one so; its index is variant_npos, in no part) is copied as that
// first case.
template <class M, std::size_t... Part> void copyCase(M& to, const M& from, std::index_sequence<Part...>) {
    (copyPart<M, Part, sizeof...(Part)>(to, from) || ...);
}

// Moves `from`'s case into `to`, as copyCase.
template <class M> void moveCase(M& to, M& from) {
    static constexpr auto table = detail::movers<M>(detail::positions<M>);
    if (!from.valueless_by_exception()) {
        table[from.index()](to, from);
    }
}

// Moves the case at `position`, which `value` points to, into `to`.
template <class M> void placeCase(M& to, std::size_t position, void* value) {
    static constexpr auto table = detail::placers<M>(detail::positions<M>);
    table[position](to, value);
}

} // namespace velmorin::sets
