/*
 * Works out the fill's colors and the border's thickness from the written fields, going by the
 * type word.
 */
#include "protocol/packages/skins/skin_surface.hpp"

namespace velmorin {

std::vector<std::string> SkinFill::allColors() const {
    if (type == "solid") {
        return color ? std::vector<std::string>{*color} : std::vector<std::string>{};
    }
    if (type == "linear") {
        return colors.value_or(std::vector<std::string>{});
    }
    if (type == "corners") {
        std::vector<std::string> corners;
        for (const auto* corner : {&topLeft, &topRight, &bottomLeft, &bottomRight}) {
            if (*corner) {
                corners.push_back(**corner);
            }
        }
        return corners;
    }
    // An image fill or unknown type has no listed colors, so the contrast check compares nothing.
    return {};
}

double SkinBorder::thickness() const {
    if (type == "line") {
        return width.value_or(1);
    }
    if (type == "bevel") {
        // Layers of 2 and 3 give 5.
        double sum = 0;
        for (const SkinBevelLayer& layer : layers.value_or(std::vector<SkinBevelLayer>{})) {
            sum += layer.width;
        }
        return sum;
    }
    // Image borders count as 0.
    return 0;
}

} // namespace velmorin
