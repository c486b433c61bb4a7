#pragma once
// The member's choice of look: colorway, own custom colorway, light or dark, skin and sound pack.
// It follows the member to every device, so every change is checked before it is kept.
#include "protocol/records/appearance/appearance_mode.hpp"
#include "protocol/records/appearance/colorway.hpp"
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct Appearance {
    std::optional<std::string> colorway;
    std::optional<Colorway> custom;
    std::optional<AppearanceMode> mode;
    std::optional<std::string> skin;
    std::optional<std::string> soundPack;

    static constexpr auto fields() {
        return Fields{field("colorway", &Appearance::colorway), field("custom", &Appearance::custom),
                      field("mode", &Appearance::mode), field("skin", &Appearance::skin),
                      field("soundPack", &Appearance::soundPack)};
    }

    // The longest identifier of a colorway, skin or sound pack, in UTF-8 bytes.
    static constexpr int64_t idLimit = 32;
    // The longest name, in characters, of the skins and sound packs an appearance names.
    static constexpr int64_t nameLimit = 64;
    // 1 to idLimit bytes, each a-z, 0-9 or "-".
    static bool isID(std::string_view text);

    // The colorway to draw with: the custom one when chosen and acceptable, else the chosen built-in,
    // else the default. Usable for any appearance, also one received unchecked.
    Colorway resolvedColorway() const;
    bool isDark(bool systemDark) const;

    // The first reason the appearance may not be used, as a sentence for the member.
    static std::optional<std::string> problem(const Appearance& appearance);
};

} // namespace velmorin
