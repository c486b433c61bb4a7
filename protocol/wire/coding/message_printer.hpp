#pragma once
// The body of a message set's PrintTo (message_printing.hpp): a case with printing of its own (that
// hides secrets) is reached by its position; every other case prints as its JSON.
#include "protocol/wire/coding/message_coding.hpp"

#include <array>
#include <ostream>
#include <utility>

namespace velmorin::coding {

namespace detail {

// Hides the sets' own PrintTo from the lookups below, leaving only a case's own (found through its
// namespace): a case converts to its set, so the set's PrintTo would otherwise pass for the case's,
// and printing the case would print the set again, without end.
void PrintTo() = delete;

template <class Case>
concept PrintsItself = requires(const Case& value, std::ostream* out) {
    PrintTo(value, out);
};

template <class M> using Printer = void (*)(const M&, std::ostream*);

template <class M, std::size_t... I>
constexpr std::array<Printer<M>, sizeof...(I)> ownPrinters(std::index_sequence<I...>) {
    return {[] {
        using Case = CaseAt<M, I>;
        if constexpr (PrintsItself<Case>) {
            return +[](const M& message, std::ostream* out) {
                using Variant = typename CasesOf<M>::Message;
                PrintTo(*std::get_if<I>(static_cast<const Variant*>(&message)), out);
            };
        } else {
            return Printer<M>{};
        }
    }()...};
}

} // namespace detail

template <MessageSet M> void printMessage(const M& message, std::ostream* out) {
    using Cases = detail::CasesOf<M>;
    static constexpr auto printers = detail::ownPrinters<M>(std::make_index_sequence<Cases::size>{});
    if (const auto print = printers[message.index()]) {
        print(message, out);
        return;
    }
    try {
        *out << encodeMessage(message).dump();
    } catch (const EncodeError&) {
        *out << Cases::nameOf(message) << "{a value cannot be written as JSON}";
    }
}

} // namespace velmorin::coding
