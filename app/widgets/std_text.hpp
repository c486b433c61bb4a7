#pragma once
// Records keep their texts as UTF-8 in std::string; widgets take QString.
#include <QString>

#include <string_view>

namespace velmorin {

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace velmorin
