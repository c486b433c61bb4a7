#pragma once
// The custom status sheet's rules: the clear-after choices, the fields' limits and the record "Set"
// sends.
#include "protocol/records/presence.hpp"

#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

enum class ClearAfter { never, halfHour, hour, fourHours, today };

namespace CustomStatusRules {

inline constexpr std::array clearAfterChoices{ClearAfter::never, ClearAfter::halfHour, ClearAfter::hour,
                                              ClearAfter::fourHours, ClearAfter::today};
std::string label(ClearAfter choice);
// Milliseconds since 1970, truncated; "today" is the next local midnight in `zone`, also on days of 23
// or 25 hours.
std::optional<int64_t> until(ClearAfter choice, const QDateTime& now, const QTimeZone& zone);
// "Set" is enabled for a text that is more than blanks (spaces and tabs; line breaks count).
bool canSet(const std::string& text);
// Why "Set" is grey, or nothing while it can be pressed.
std::optional<std::string_view> setNotYet(const std::string& text);
// The field limits: the first character of the emoji field, the first 60 of the text.
std::string emojiField(std::string_view typed);
std::string textField(std::string_view typed);
// What "Set" stores and sends: no empty emoji, no false busy mark.
CustomStatus status(const std::string& text, const std::string& emoji, bool busy, ClearAfter clearAfter,
                    const QDateTime& now, const QTimeZone& zone);

} // namespace CustomStatusRules
} // namespace velmorin
