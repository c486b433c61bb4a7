#include "app/widgets/sizes/text_styles.hpp"

#include "app/appearance/look.hpp"
#include "app/widgets/helpers/kept_child.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace velmorin {
namespace {

struct StyleRow {
    TextRole style;
    int pixelSize;
    QFont::Weight weight;
    // Under a skin: the skin font that stands in, and the size it is scaled from.
    std::optional<SkinFontRole> skinRole;
    double skinBase;
};

constexpr std::array styles{
    StyleRow{TextRole::body, 13, QFont::Normal, SkinFontRole::ui, 13},
    StyleRow{TextRole::callout, 12, QFont::Normal, SkinFontRole::ui, 12},
    StyleRow{TextRole::headline, 13, QFont::Bold, SkinFontRole::ui, 13},
    StyleRow{TextRole::caption, 11, QFont::Normal, SkinFontRole::ui, 10},
    StyleRow{TextRole::caption2, 10, QFont::Normal, SkinFontRole::ui, 10},
    StyleRow{TextRole::avatar, 64, QFont::Normal, std::nullopt, 0},
    StyleRow{TextRole::stripTitle, 13, QFont::Black, SkinFontRole::title, 13},
    StyleRow{TextRole::stripSubtitle, 10, QFont::Normal, SkinFontRole::ui, 10},
    StyleRow{TextRole::fingerprint, 11, QFont::Normal, std::nullopt, 0},
};

} // namespace

QFont TextStyles::font(TextRole style) {
    if (style == TextRole::fingerprint) {
        return monospaced(11);
    }
    if (style == TextRole::code) {
        // No skin's face keeps a code's letters apart; its size is the skin's body size all the same.
        const QFont body = font(TextRole::body);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (body.pixelSize() > 0) {
            mono.setPixelSize(body.pixelSize());
        } else {
            mono.setPointSizeF(body.pointSizeF());
        }
        return mono;
    }
    const auto& skin = LookSource::shared().look().skin;
    for (const StyleRow& row : styles) {
        // A skin's font keeps its own weight: it is never made bold.
        if (row.style == style && skin && row.skinRole) {
            if (auto skinned = skin->scaledFontFor(*row.skinRole, row.skinBase)) {
                return *skinned;
            }
        }
    }
    return standard(style);
}

QFont TextStyles::standard(TextRole style) {
    QFont font = QApplication::font();
    for (const StyleRow& row : styles) {
        if (row.style == style) {
            font.setPixelSize(row.pixelSize);
            font.setWeight(row.weight);
        }
    }
    return style == TextRole::avatar ? EmojiPicture::colourFont(font) : font;
}

namespace {

constexpr const char* underlinedProperty = "textStylesUnderlined";

bool keptUnderlined(const QWidget& widget) {
    return widget.property(underlinedProperty).toBool();
}

// The role a widget's font is given in, applied again whenever the look changes.
class FontKeeper : public QObject {
public:
    static FontKeeper& of(QWidget& widget) {
        return keptChild<FontKeeper>(widget, [&widget] { return new FontKeeper(widget); });
    }
    static FontKeeper* find(const QWidget& widget) {
        for (QObject* child : widget.children()) {
            if (auto* keeper = dynamic_cast<FontKeeper*>(child); keeper != nullptr) {
                return keeper;
            }
        }
        return nullptr;
    }

    // Given again as it is now: the widget's wishes (an underline) changed.
    void again() {
        if (given_ && given_->resolve(widget_.font()) == widget_.font()) {
            given_.reset();
            apply();
        }
    }

    void set(TextRole style, std::function<void(QFont&)> adjust) {
        style_ = style;
        adjust_ = std::move(adjust);
        given_.reset();
        apply();
    }

private:
    explicit FontKeeper(QWidget& widget) : QObject(&widget), widget_(widget) {
        connect(&LookSource::shared(), &LookSource::changed, this, &FontKeeper::apply);
    }

    void apply() {
        // A font set on the widget since (bold, larger, made of its font by hand) replaces the role. What
        // the role leaves open (a style name) the widget takes from its window's font, which may change
        // after: that is still the role's font.
        if (given_ && given_->resolve(widget_.font()) != widget_.font()) {
            return;
        }
        QFont font = TextStyles::font(style_);
        if (adjust_) {
            adjust_(font);
        }
        if (keptUnderlined(widget_)) {
            font.setUnderline(true);
        }
        if (!widget_.testAttribute(Qt::WA_SetFont) || widget_.font() != font) {
            widget_.setFont(font);
        }
        given_ = widget_.font();
    }

    QWidget& widget_;
    TextRole style_ = TextRole::body;
    std::function<void(QFont&)> adjust_;
    std::optional<QFont> given_;
};

// Underlines a font the widget is given other than by its role: one set by hand, or none of its own.
class Underline : public QObject {
public:
    static void keep(QWidget& widget) {
        keptChild<Underline>(widget, [&widget] { return new Underline(widget); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::FontChange) {
            underline();
        }
        return false;
    }

private:
    explicit Underline(QWidget& widget) : QObject(&widget), widget_(widget) {
        widget.installEventFilter(this);
        underline();
    }

    void underline() {
        if (widget_.font().underline()) {
            return;
        }
        // With no font of its own the widget still takes the rest of its window's (a skin's face, at
        // every change of look): only the underline is its own.
        QFont font;
        if (widget_.testAttribute(Qt::WA_SetFont)) {
            font = widget_.font();
        }
        font.setUnderline(true);
        widget_.setFont(font);
    }

    QWidget& widget_;
};

} // namespace

void TextStyles::give(QWidget& widget, TextRole style, std::function<void(QFont&)> adjust) {
    FontKeeper::of(widget).set(style, std::move(adjust));
}

void TextStyles::keepUnderlined(QWidget& widget) {
    widget.setProperty(underlinedProperty, true);
    if (FontKeeper* keeper = FontKeeper::find(widget)) {
        keeper->again();
    }
    Underline::keep(widget);
}

QFont TextStyles::scaled(QFont font, double factor) {
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    } else {
        font.setPointSizeF(font.pointSizeF() * factor);
    }
    return font;
}

QFont TextStyles::monospaced(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace velmorin
