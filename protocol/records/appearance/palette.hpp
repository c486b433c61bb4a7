#pragma once
// The thirteen named colours of one look. A palette holds its texts as given: the colorway checks,
// not the palette, report colours that are not well-formed.
#include "protocol/records/coding/record.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorin {

struct Palette {
    std::string accent;
    std::string accent2;
    std::string highlight;
    std::string stripInk;
    std::string ink;
    std::string paper;
    std::string card;
    std::string line;
    std::string muted;
    std::string mine;
    std::string theirs;
    std::string online;
    std::string away;

    static constexpr auto fields() {
        return Fields{
            field("accent", &Palette::accent),
            field("accent2", &Palette::accent2),
            field("highlight", &Palette::highlight),
            field("stripInk", &Palette::stripInk),
            field("ink", &Palette::ink),
            field("paper", &Palette::paper),
            field("card", &Palette::card),
            field("line", &Palette::line),
            field("muted", &Palette::muted),
            field("mine", &Palette::mine),
            field("theirs", &Palette::theirs),
            field("online", &Palette::online),
            field("away", &Palette::away),
        };
    }

    // The colours as (field name, value) pairs in field order; the checks report them in this order.
    std::vector<std::pair<std::string_view, std::string>> all() const {
        std::vector<std::pair<std::string_view, std::string>> colors;
        forEachField<Palette>([&](const auto& f) { colors.emplace_back(f.name, this->*(f.member)); });
        return colors;
    }
};

} // namespace velmorin
