#pragma once
// An open word set: words a peer defines (error codes, challenge states). Any text is accepted and
// kept, so a newer peer's word travels through unchanged and simply matches none of the named ones.
//
//     struct ErrorCode : OpenWordBase<ErrorCode> { using OpenWordBase::OpenWordBase; };
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmorin {

template <class Derived> struct OpenWordBase {
    std::string rawValue;

    OpenWordBase() = default;
    explicit OpenWordBase(std::string raw) : rawValue(std::move(raw)) {}
    const std::string& description() const { return rawValue; }

    // Words compare by their exact text.
    friend bool operator==(const Derived& a, const Derived& b) { return a.rawValue == b.rawValue; }
    friend bool operator==(const Derived& a, std::string_view b) { return a.rawValue == b; }
};

template <class T>
concept OpenWord = std::is_base_of_v<OpenWordBase<T>, T>;

} // namespace velmorin

template <velmorin::OpenWord T> struct std::hash<T> {
    std::size_t operator()(const T& word) const { return std::hash<std::string>{}(word.rawValue); }
};
