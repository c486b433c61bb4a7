#pragma once
// The three style attributes of a draft's characters: colour, size and highlight. They are user
// properties of the characters' formats holding a QString, and they are the model: what the field
// draws and the spans it sends are read from them. A value of any other type reads as absent.
#include <QTextCharFormat>

#include <array>
#include <optional>

namespace velmorin {

enum class StyleAttribute { velmorinColor, velmorinSize, velmorinBack };

namespace StyleAttributes {

inline constexpr std::array all{StyleAttribute::velmorinColor, StyleAttribute::velmorinSize,
                                StyleAttribute::velmorinBack};

inline int property(StyleAttribute key) {
    switch (key) {
    case StyleAttribute::velmorinColor:
        return QTextFormat::UserProperty + 1;
    case StyleAttribute::velmorinSize:
        return QTextFormat::UserProperty + 2;
    case StyleAttribute::velmorinBack:
        return QTextFormat::UserProperty + 3;
    }
    return QTextFormat::UserProperty;
}

inline std::optional<QString> read(const QTextFormat& format, StyleAttribute key) {
    const QVariant value = format.property(property(key));
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// Whether any of the three is set, whatever its type.
inline bool any(const QTextFormat& format) {
    for (const StyleAttribute key : all) {
        if (format.hasProperty(property(key))) {
            return true;
        }
    }
    return false;
}

// The format reduced to the three attributes.
inline QTextCharFormat only(const QTextFormat& format) {
    QTextCharFormat reduced;
    for (const StyleAttribute key : all) {
        if (format.hasProperty(property(key))) {
            reduced.setProperty(property(key), format.property(property(key)));
        }
    }
    return reduced;
}

// The format without the three attributes.
inline QTextCharFormat without(QTextCharFormat format) {
    for (const StyleAttribute key : all) {
        format.clearProperty(property(key));
    }
    return format;
}

} // namespace StyleAttributes
} // namespace velmorin
