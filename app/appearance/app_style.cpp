#include "app/appearance/app_style.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/field_width.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "protocol/keeping/kept.hpp"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QStyleOptionToolButton>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace velmorin {
namespace {

constexpr const char* noMenuArrow = "velmorinNoMenuArrow";
constexpr const char* smallControl = "velmorinSmallControl";
constexpr const char* startedTitle = "velmorinTitleAtStart";
constexpr const char* bareButton = "velmorinBare";

// Fusion outlines a control (a field, a box, a button, a list, a picker) in the window colour
// darkened by 140 %: on a dark window that line is all but black on near-black, on a window the
// fields share (High Contrast's) the field has no edge at all, and even on a light one it is faint.
// Fusion is handed, in place of the window colour, the one that darkens to the control's edge.
QPalette edged(const QPalette& palette) {
    QPalette readable = palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QPalette around = palette;
        around.setCurrentColorGroup(group);
        // A control stands on its window or on a list's or card's ground (a colorway's card, apart
        // from its paper): its edge is taken from the one nearer its text, so it shows on either.
        const QColor text = around.color(QPalette::WindowText);
        if (ColorMath::contrast(around.color(QPalette::Base), text) <
            ColorMath::contrast(around.color(QPalette::Window), text)) {
            around.setColor(group, QPalette::Window, around.color(QPalette::Base));
        }
        readable.setColor(group, QPalette::Window, AppStyle::edge(around).lighter(140));
    }
    return AppStyle::settled(readable);
}

// A menu opens over whatever the member pointed at: a window, its chosen row or the coloured header.
// Its outline keeps the edge colour where that stands out from all of them, else takes the text, black
// or white, whichever stands out best from the menu and each of them.
QColor menuOutline(const QPalette& palette) {
    const Theme theme = Theme::current();
    const QColor grounds[] = {palette.color(QPalette::Window), palette.color(QPalette::Highlight),
                              theme.headerTop(), theme.headerBottom()};
    const auto least = [&](const QColor& line) {
        double lowest = 21;
        for (const QColor& ground : grounds) {
            lowest = std::min(lowest, ColorMath::contrast(line, ground));
        }
        return lowest;
    };
    const QColor edge = AppStyle::edge(palette);
    if (least(edge) >= ColorMath::edgeContrast) {
        return edge;
    }
    QColor best = edge;
    for (const QColor& line : {palette.color(QPalette::WindowText), QColor(Qt::black), QColor(Qt::white)}) {
        if (least(line) > least(best)) {
            best = line;
        }
    }
    return best;
}

// Whether a character a reader counts as one is an emoji: a pictograph beyond the first plane's
// symbols, or any symbol asked to show as an emoji.
bool isEmoji(QStringView character) {
    if (character.contains(QChar(0xFE0F))) {
        return true;
    }
    for (const char32_t point : character.toUcs4()) {
        if (point >= 0x1F000 && QChar::category(point) == QChar::Symbol_Other) {
            return true;
        }
    }
    return false;
}

// How much of an emoji's drawing reads at 3:1 on `ground`: the share of its solid pixels that do.
double readsOn(const QImage& drawn, const QColor& ground) {
    int solid = 0;
    int reading = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(line[x]) < 192) {
                continue;
            }
            ++solid;
            reading += ColorMath::contrast(QColor::fromRgb(qUnpremultiply(line[x])), ground) >=
                               ColorMath::edgeContrast
                           ? 1
                           : 0;
        }
    }
    return solid == 0 ? 1 : static_cast<double>(reading) / solid;
}

// Whether an emoji reads better on its tile than on `face`, drawn as the button draws it, in its font
// and `ink` (a text face's outline emoji takes the ink): a phone or headphones in colour vanish on a
// dark face, a light cloud on the tile. Measured once for each emoji, font and colours.
bool betterOnTile(QStringView emoji, const QFont& font, const QColor& ink, const QColor& face,
                  const QColor& tile) {
    static QHash<QString, bool> kept;
    const QString key =
        emoji.toString() + QChar(0) + font.key() + QChar(0) + ink.name() + face.name() + tile.name();
    if (const auto found = kept.constFind(key); found != kept.constEnd()) {
        return *found;
    }
    const QFontMetrics metrics(font);
    QImage drawn(std::max(1, metrics.horizontalAdvance(emoji.toString())), std::max(1, metrics.height()),
                 QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(drawn.rect(), Qt::AlignCenter | Qt::TextSingleLine, emoji.toString());
    painter.end();
    const bool better = readsOn(drawn, tile) > readsOn(drawn, face);
    if (kept.size() > 1024) {
        kept.clear();
    }
    kept.insert(key, better);
    return better;
}

// Behind each emoji among a button's words, drawn in `box` with `flags`, the tile an emoji stands on
// where it reads better there than on the button's face (a phone or headphones on a dark face).
void tileEmoji(QPainter& painter, const QRect& box, int flags, const QPalette& palette, const QString& text) {
    const QColor face = palette.color(QPalette::Button);
    const QColor tile = EmojiPicture::groundFor(palette, face);
    if (tile == face) {
        return;
    }
    const QFontMetricsF metrics(painter.font());
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    const QRectF words = metrics.boundingRect(QRectF(box), flags, text);
    const bool rightToLeft = painter.layoutDirection() == Qt::RightToLeft;
    for (qsizetype start = 0, end = characters.toNextBoundary(); end != -1;
         start = end, end = characters.toNextBoundary()) {
        const QStringView character = QStringView(text).mid(start, end - start);
        if (!isEmoji(character) ||
            !betterOnTile(character, painter.font(), palette.color(QPalette::ButtonText), face, tile)) {
            continue;
        }
        const qreal before = metrics.horizontalAdvance(text.left(start));
        const qreal width = metrics.horizontalAdvance(character.toString());
        const qreal left = rightToLeft ? words.right() - before - width : words.left() + before;
        const QRectF area(left - 2, words.center().y() - metrics.height() / 2, width + 4, metrics.height());
        EmojiPicture::paintGround(painter, area, palette, face);
    }
}

// The sides of a framed list that lie against another part of its window (a coloured header strip, a
// bar, a row of controls just above) rather than against the window's own ground, which its edge is
// made to stand out from: a part within two points outside that side.
Qt::Edges againstOtherParts(const QWidget& view) {
    const QWidget* window = view.window();
    const QRect place(view.mapTo(window, QPoint(0, 0)), view.size());
    constexpr int reach = 2;
    const std::pair<Qt::Edge, QRect> bands[] = {
        {Qt::TopEdge, QRect(place.left(), place.top() - reach, place.width(), reach)},
        {Qt::BottomEdge, QRect(place.left(), place.bottom() + 1, place.width(), reach)},
        {Qt::LeftEdge, QRect(place.left() - reach, place.top(), reach, place.height())},
        {Qt::RightEdge, QRect(place.right() + 1, place.top(), reach, place.height())}};
    Qt::Edges found;
    for (const QWidget* level = &view; level != nullptr && level != window; level = level->parentWidget()) {
        const QWidget* parent = level->parentWidget();
        if (parent == nullptr) {
            break;
        }
        for (const QObject* child : parent->children()) {
            const auto* other = qobject_cast<const QWidget*>(child);
            if (other == nullptr || other == level || other->isWindow() || !other->isVisibleTo(window)) {
                continue;
            }
            const QRect otherPlace(other->mapTo(window, QPoint(0, 0)), other->size());
            for (const auto& [edge, band] : bands) {
                if (otherPlace.intersects(band)) {
                    found |= edge;
                }
            }
        }
    }
    return found;
}

// Along those sides a framed list's outermost line is drawn in the window's text colour, which stands
// out from the mid-tones those parts are made of where the edge, made for the window, may not.
void lineAgainstOtherParts(QPainter& painter, const QRect& frame, const QWidget& view,
                           const QPalette& palette) {
    const Qt::Edges sides = againstOtherParts(view);
    if (sides == Qt::Edges()) {
        return;
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::WindowText));
    const QRectF box(frame);
    constexpr qreal line = 1;
    if (sides.testFlag(Qt::TopEdge)) {
        painter.drawRect(QRectF(box.left(), box.top(), box.width(), line));
    }
    if (sides.testFlag(Qt::BottomEdge)) {
        painter.drawRect(QRectF(box.left(), box.bottom() - line, box.width(), line));
    }
    if (sides.testFlag(Qt::LeftEdge)) {
        painter.drawRect(QRectF(box.left(), box.top(), line, box.height()));
    }
    if (sides.testFlag(Qt::RightEdge)) {
        painter.drawRect(QRectF(box.right() - line, box.top(), line, box.height()));
    }
    painter.restore();
}

// Draws the keyboard's ring over the widget that has the keys, after it and every filter of its own
// have painted it; and has the parts the ring runs round painted again as the keys come and go.
class FocusRings : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && event != resending_ && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (showsFocus(*widget) && !ringedAsDrawn(*widget)) {
                QEvent* outer = resending_;
                resending_ = event;
                QCoreApplication::sendEvent(widget, event);
                resending_ = outer;
                QPainter painter(widget);
                AppStyle::drawFocusRing(painter, ringArea(*widget), widget->palette());
                return true;
            }
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // A list repaints only its current row as the keys come and go; its ring runs round its edge.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) {
                area->viewport()->update();
                // A list scrolls by moving what it drew, its ring with it, and paints only the strip it
                // uncovers: while it has the keys it is painted whole at each step, ring in place.
                QWidget* painted = area->viewport();
                if (auto* scroll = qobject_cast<QScrollArea*>(area);
                    scroll != nullptr && scroll->widget() != nullptr) {
                    painted = scroll->widget();
                }
                for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                    if (event->type() == QEvent::FocusIn) {
                        connect(bar, &QScrollBar::valueChanged, painted, qOverload<>(&QWidget::update),
                                Qt::UniqueConnection);
                    } else {
                        disconnect(bar, &QScrollBar::valueChanged, painted, qOverload<>(&QWidget::update));
                    }
                }
            }
            if (auto* area = qobject_cast<QScrollArea*>(watched);
                area != nullptr && area->widget() != nullptr) {
                area->widget()->update();
            }
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                widget->update();
                if (QWidget* holder = widget->parentWidget();
                    holder != nullptr && ringsForItsField(*holder)) {
                    holder->update();
                }
            }
        }
        return false;
    }

    // A picker's and a spin box's paint reach no filter, not even the application's: the style draws
    // their ring as it draws them.
    static bool ringedAsDrawn(const QWidget& widget) {
        return qobject_cast<const QComboBox*>(&widget) != nullptr ||
               qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
    }
    static void drawnWith(QPainter& painter, const QStyleOption& option, const QWidget* widget) {
        if (widget != nullptr && ringedAsDrawn(*widget) && showsFocus(*widget)) {
            AppStyle::drawFocusRing(painter, QRectF(option.rect), option.palette);
        }
    }

    // The scroll area whose content this widget is, which covers its viewport whole.
    static QScrollArea* scrolling(const QWidget& widget) {
        const QWidget* viewport = widget.parentWidget();
        auto* area = qobject_cast<QScrollArea*>(viewport != nullptr ? viewport->parentWidget() : nullptr);
        return area != nullptr && area->viewport() == viewport && area->widget() == &widget ? area : nullptr;
    }

    // A widget that hands the keys to a frameless field of its own (a compose field's text) draws that
    // field's face and outline: the ring runs round its outline, clear of the text drawn to the field's
    // edge.
    static bool ringsForItsField(const QWidget& widget) {
        const auto* field = qobject_cast<const QFrame*>(widget.focusProxy());
        return field != nullptr && field->parentWidget() == &widget && field->frameShape() == QFrame::NoFrame;
    }
    static bool ringedByHolder(const QWidget& widget) {
        const QWidget* holder = widget.parentWidget();
        return holder != nullptr && holder->focusProxy() == &widget && ringsForItsField(*holder);
    }

    // The widget the keyboard's ring is drawn on: the one with the focus, or the viewport of the list or
    // text that has it (which covers the list's own ground), or the part of a scroll area's content it
    // shows, or the holder of a frameless field.
    static bool showsFocus(const QWidget& widget) {
        const QWidget* parent = widget.parentWidget();
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
            area != nullptr && area->viewport() == &widget) {
            return area->hasFocus() && area->focusProxy() == nullptr && !ringedByHolder(*area);
        }
        if (const QScrollArea* area = scrolling(widget)) {
            return area->hasFocus() && area->focusProxy() == nullptr && !ringedByHolder(*area);
        }
        if (ringsForItsField(widget)) {
            return widget.hasFocus();
        }
        // A picker or a spin box that hands the keys to its own field is ringed itself, its field not;
        // any other widget that hands them on leaves the ring to the one that takes them.
        const QWidget* proxy = widget.focusProxy();
        if (widget.isWindow() || !widget.hasFocus() || ringedByHolder(widget) ||
            (proxy != nullptr && !ringedAsDrawn(widget)) ||
            qobject_cast<const QAbstractScrollArea*>(&widget) != nullptr) {
            return false;
        }
        return parent == nullptr || !ringedAsDrawn(*parent);
    }

    // Where the ring runs on the widget: round it, or for a scroll area's content round the part of it
    // the area shows.
    static QRectF ringArea(const QWidget& widget) {
        if (const QScrollArea* area = scrolling(widget)) {
            return QRectF(QRect(-widget.pos(), area->viewport()->size()));
        }
        return QRectF(widget.rect());
    }

private:
    QEvent* resending_ = nullptr;
};

class ReadableFusion : public QProxyStyle {
public:
    ReadableFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        settled(option,
                [&](const QStyleOption* kept) { drawSettledPrimitive(element, kept, painter, widget); });
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        settled(option,
                [&](const QStyleOption* kept) { drawSettledControl(element, kept, painter, widget); });
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        settled(option, [&](const QStyleOption* kept) {
            drawSettledComplexControl(control, static_cast<const QStyleOptionComplex*>(kept), painter,
                                      widget);
        });
    }

    void drawSettledPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
        // The edges of what takes input, drawn once: an editable picker draws its field's frame inside.
        if ((element == PE_FrameLineEdit || element == PE_PanelButtonCommand || element == PE_Frame) &&
            !edging_) {
            const Edging once(edging_);
            withPalette(*option, edged(option->palette), [&](const QStyleOption& readable) {
                QProxyStyle::drawPrimitive(element, &readable, painter, widget);
            });
            if (const auto* view = qobject_cast<const QAbstractItemView*>(widget);
                element == PE_Frame && view != nullptr) {
                lineAgainstOtherParts(*painter, option->rect, *view, option->palette);
            }
            return;
        }
        // A menu lies over a window of its own colour (all of High Contrast's black): its outline is the
        // edge of what takes input, drawn over Fusion's faint one. Fusion paints a menu's ground and
        // outline as its panel (it gives the menu no frame of its own), so both are edged.
        if (element == PE_FrameMenu || element == PE_PanelMenu) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            painter->save();
            painter->setPen(QPen(menuOutline(option->palette), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || button == nullptr) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton readable = *button;
        readable.palette = edged(button->palette);
        QProxyStyle::drawPrimitive(element, &readable, painter, widget);
    }

    // A flat tool button that isn't raised, pressed or on draws its title straight on what is behind
    // it, where the button colour's text may not read (a skin's light surface under a dark palette):
    // it takes the window's text there, as a label would.
    // The symbols of a control are drawn on the control's own surface: its face, or for a flat one
    // what is behind it, in the palette it is drawn with.
    void drawSettledControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            element == CE_PushButtonLabel && button != nullptr && widget != nullptr &&
            widget->property(startedTitle).toBool()) {
            const Symbols::Surface surface(option->palette, groundUnder(element, *option));
            drawTitleAtStart(*button, painter, widget);
            return;
        }
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        const State faced = State_Raised | State_Sunken | State_On;
        if (element != CE_ToolButtonLabel || tool == nullptr || !tool->state.testFlag(State_AutoRaise) ||
            (tool->state & faced) != 0) {
            const Symbols::Surface surface(option->palette, groundUnder(element, *option));
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionToolButton flat = *tool;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            flat.palette.setColor(group, QPalette::ButtonText,
                                  tool->palette.color(group, QPalette::WindowText));
        }
        flat.palette = AppStyle::settled(flat.palette);
        const Symbols::Surface surface(flat.palette, QPalette::Window);
        QProxyStyle::drawControl(element, &flat, painter, widget);
    }

    // Emoji among a button's words stand on their tile wherever the face would hide them.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override {
        if (textRole == QPalette::ButtonText && std::any_of(text.begin(), text.end(), [](QChar c) {
                return c.isSurrogate() || c == QChar(0xFE0F);
            })) {
            tileEmoji(*painter, rect, flags, palette, text);
        }
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }

    void drawSettledComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (control == CC_ToolButton && tool != nullptr && widget != nullptr &&
            widget->property(bareButton).toBool()) {
            // Only its title and symbol, drawn as a flat button's are: on what is behind it, in its own ink.
            QStyleOptionToolButton label = *tool;
            label.state &= ~(State_Raised | State_Sunken | State_On | State_MouseOver);
            label.state |= State_AutoRaise;
            label.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
            drawControl(CE_ToolButtonLabel, &label, painter, widget);
        } else if (control == CC_ToolButton && tool != nullptr && widget != nullptr &&
                   widget->property(noMenuArrow).toBool()) {
            QStyleOptionToolButton plain = *tool;
            plain.features &= ~QStyleOptionToolButton::HasMenu;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        } else if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
                   combo != nullptr && !edging_) {
            QStyleOptionComboBox readable = *combo;
            readable.palette = edged(combo->palette);
            const Edging once(edging_);
            QProxyStyle::drawComplexControl(control, &readable, painter, widget);
            FocusRings::drawnWith(*painter, *option, widget);
        } else if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
                   spin != nullptr && !edging_) {
            QStyleOptionSpinBox readable = *spin;
            readable.palette = edged(spin->palette);
            const Edging once(edging_);
            QProxyStyle::drawComplexControl(control, &readable, painter, widget);
            // Fusion draws a spin box's outline off the pixel grid at 2×, half as strong: drawn again on it.
            if (spin->frame) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(QPen(AppStyle::edge(spin->palette), 1));
                painter->setBrush(Qt::NoBrush);
                painter->drawRoundedRect(QRectF(spin->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
                painter->restore();
            }
            FocusRings::drawnWith(*painter, *option, widget);
        } else {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
    }

    // Fusion leaves a push button's title a few pixels from its edge; a long title then touches the
    // frame. The title keeps at least `titleInset` on either side. A button at the small control size
    // keeps half that and is no wider: Fusion's least width for a titled button is not for it.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        if (type == CT_ToolButton && widget != nullptr && widget->property(bareButton).toBool()) {
            return contents;
        }
        // A field is never laid out narrower than its placeholder, in the face it has now (a skin's
        // larger one too): a prompt cut short no longer says what the field asks for.
        if (const auto* field = qobject_cast<const QLineEdit*>(widget);
            type == CT_LineEdit && field != nullptr && !field->placeholderText().isEmpty()) {
            const QSize wide(std::max(contents.width(), fieldTextWidth(*field, field->placeholderText())),
                             contents.height());
            return QProxyStyle::sizeFromContents(type, option, wide, widget);
        }
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_PushButton) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
                button != nullptr && !button->text.isEmpty()) {
                if (widget != nullptr && widget->property(smallControl).toBool()) {
                    size.setWidth(contents.width() + titleInset);
                } else {
                    size.setWidth(std::max(size.width(), contents.width() + 2 * titleInset));
                }
            }
        }
        return size;
    }

    // A combo box forgets the size it measured for its text when its font changes, but not the smallest
    // size: under a skin's smaller font it would keep the old font's height and width. A change of
    // style forgets both, so a combo box hears of one with each new font.
    //
    // A scroll area that fits its content to its width sizes the content again only when it is resized
    // or hears of a new layout, and the content's new height (a new look's font in its lines) reaches
    // it only while it is on screen: a window switched while hidden would keep the old look's height,
    // and a scroll bar with it. The scroll area hears of each new layout of its content, and of a new
    // font while hidden, when its content is laid out again for it.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        // Every field, as it is polished, takes a placeholder that reads on its own base.
        if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QTextEdit*>(widget) != nullptr ||
            qobject_cast<QPlainTextEdit*>(widget) != nullptr) {
            SkinDressing::fieldPlaceholder(*widget);
        }
        if (qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QScrollArea*>(widget) != nullptr ||
            scrolledIn(widget) != nullptr) {
            widget->installEventFilter(this);
        }
    }

    // The keyboard's ring is drawn over whatever widget has the keys, by a filter of the whole
    // application: a widget's own filters may be set up before the style's, or under a style sheet.
    void polish(QApplication* application) override {
        QProxyStyle::polish(application);
        application->installEventFilter(&rings_);
    }

    void unpolish(QApplication* application) override {
        application->removeEventFilter(&rings_);
        QProxyStyle::unpolish(application);
    }

    void unpolish(QWidget* widget) override {
        widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange && qobject_cast<QComboBox*>(watched) != nullptr) {
            QEvent measureAgain(QEvent::StyleChange);
            QCoreApplication::sendEvent(watched, &measureAgain);
        } else if (auto* area = qobject_cast<QScrollArea*>(watched);
                   area != nullptr && event->type() == QEvent::FontChange) {
            // Once every part has its new font: the fonts a text style gives follow the same change of look.
            QMetaObject::invokeMethod(
                area, [area] { fitHiddenContent(*area); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
            // Posted, so the area measures the content once its own layout has been laid out anew.
            if (QScrollArea* area = scrolledIn(static_cast<QWidget*>(watched))) {
                QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
            }
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    // An option drawn with another palette: a copy of its own kind, so that nothing the style reads of
    // its kind is cut off. A kind this style doesn't know is drawn as it came.
    template <class Draw>
    static void withPalette(const QStyleOption& option, const QPalette& palette, Draw draw) {
        const auto drawn = [&](auto copy) {
            copy.palette = palette;
            draw(copy);
        };
        switch (option.type) {
        case QStyleOption::SO_Default:
            return drawn(option);
        case QStyleOption::SO_FocusRect:
            return copied<QStyleOptionFocusRect>(option, drawn, draw);
        case QStyleOption::SO_Button:
            return copied<QStyleOptionButton>(option, drawn, draw);
        case QStyleOption::SO_Tab:
            return copied<QStyleOptionTab>(option, drawn, draw);
        case QStyleOption::SO_MenuItem:
            return copied<QStyleOptionMenuItem>(option, drawn, draw);
        case QStyleOption::SO_Frame:
            return copied<QStyleOptionFrame>(option, drawn, draw);
        case QStyleOption::SO_ProgressBar:
            return copied<QStyleOptionProgressBar>(option, drawn, draw);
        case QStyleOption::SO_ToolBox:
            return copied<QStyleOptionToolBox>(option, drawn, draw);
        case QStyleOption::SO_Header:
            if (option.version >= QStyleOptionHeaderV2::Version) {
                return copied<QStyleOptionHeaderV2>(option, drawn, draw);
            }
            return copied<QStyleOptionHeader>(option, drawn, draw);
        case QStyleOption::SO_DockWidget:
            return copied<QStyleOptionDockWidget>(option, drawn, draw);
        case QStyleOption::SO_ViewItem:
            return copied<QStyleOptionViewItem>(option, drawn, draw);
        case QStyleOption::SO_TabWidgetFrame:
            return copied<QStyleOptionTabWidgetFrame>(option, drawn, draw);
        case QStyleOption::SO_TabBarBase:
            return copied<QStyleOptionTabBarBase>(option, drawn, draw);
        case QStyleOption::SO_RubberBand:
            return copied<QStyleOptionRubberBand>(option, drawn, draw);
        case QStyleOption::SO_ToolBar:
            return copied<QStyleOptionToolBar>(option, drawn, draw);
        case QStyleOption::SO_GraphicsItem:
            return copied<QStyleOptionGraphicsItem>(option, drawn, draw);
        case QStyleOption::SO_Slider:
            return copied<QStyleOptionSlider>(option, drawn, draw);
        case QStyleOption::SO_SpinBox:
            return copied<QStyleOptionSpinBox>(option, drawn, draw);
        case QStyleOption::SO_ToolButton:
            return copied<QStyleOptionToolButton>(option, drawn, draw);
        case QStyleOption::SO_ComboBox:
            return copied<QStyleOptionComboBox>(option, drawn, draw);
        case QStyleOption::SO_TitleBar:
            return copied<QStyleOptionTitleBar>(option, drawn, draw);
        case QStyleOption::SO_GroupBox:
            return copied<QStyleOptionGroupBox>(option, drawn, draw);
        case QStyleOption::SO_SizeGrip:
            return copied<QStyleOptionSizeGrip>(option, drawn, draw);
        case QStyleOption::SO_Complex:
            return copied<QStyleOptionComplex>(option, drawn, draw);
        default:
            return draw(option);
        }
    }
    template <class Kind, class Drawn, class Draw>
    static void copied(const QStyleOption& option, const Drawn& drawn, const Draw& draw) {
        if (const auto* kind = qstyleoption_cast<const Kind*>(&option)) {
            drawn(*kind);
        } else {
            draw(option);
        }
    }

    // Every option reaches Fusion with the one palette kept for its colours. Fusion files what it draws
    // in the pixmap cache under a key that holds the palette's cache key, and the cache never lets go of
    // a key: a palette made afresh for a paint (a delegate's row, a widget's palette set again, a copy
    // changed by a colour) would add keys for as long as the app runs. Settled here, where every draw
    // comes in, no kind of option or widget can add one.
    template <class Draw> static void settled(const QStyleOption* option, Draw draw) {
        if (option == nullptr) {
            return draw(option);
        }
        const QPalette kept = AppStyle::settled(option->palette);
        if (kept.cacheKey() == option->palette.cacheKey()) {
            return draw(option);
        }
        withPalette(*option, kept, [&](const QStyleOption& readable) { draw(&readable); });
    }

    // Set while a control's edge is drawn, so the parts it draws inside are not edged again.
    class Edging {
    public:
        explicit Edging(bool& flag) : flag_(flag) { flag_ = true; }
        ~Edging() { flag_ = false; }
        Edging(const Edging&) = delete;
        Edging& operator=(const Edging&) = delete;

    private:
        bool& flag_;
    };

    // A hidden content's layouts hold what they measured until it is shown: laid out from the inside
    // out, the content measures its new font, and the area sizes it to that.
    static void fitHiddenContent(QScrollArea& area) {
        QWidget* content = area.widget();
        if (content == nullptr || !area.widgetResizable() || area.isVisible()) {
            return;
        }
        QList<QWidget*> parts = content->findChildren<QWidget*>();
        std::reverse(parts.begin(), parts.end());
        parts.append(content);
        for (QWidget* part : parts) {
            if (part->layout() != nullptr && !part->isWindow()) {
                part->layout()->activate();
            }
        }
        QEvent measure(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&area, &measure);
    }

    // The scroll area that fits this widget, its content, to its width; none for any other widget.
    static QScrollArea* scrolledIn(QWidget* widget) {
        QScrollArea* area = FocusRings::scrolling(*widget);
        return area != nullptr && area->widgetResizable() ? area : nullptr;
    }

    // Fusion centres a push button's title and symbol together; a button of a list of choices keeps its
    // title at its start and its symbol at the far end, each drawn by Fusion in a place of its own width.
    void drawTitleAtStart(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const {
        const QRect inner = button.rect.adjusted(startInset, 0, -startInset, 0);
        QRect titleArea = inner;
        if (!button.icon.isNull()) {
            QStyleOptionButton symbol = button;
            symbol.text.clear();
            const QRect end(inner.right() - button.iconSize.width() + 1, button.rect.y(),
                            button.iconSize.width(), button.rect.height());
            symbol.rect = QStyle::visualRect(button.direction, button.rect, end);
            QProxyStyle::drawControl(CE_PushButtonLabel, &symbol, painter, widget);
            titleArea.setRight(end.left() - symbolSpacing);
        }
        QStyleOptionButton title = button;
        title.icon = QIcon();
        const int wanted =
            button.fontMetrics.boundingRect(inner, Qt::AlignVCenter | Qt::TextShowMnemonic, button.text)
                .width();
        title.rect = QStyle::visualRect(
            button.direction, button.rect,
            QRect(titleArea.left(), titleArea.y(), std::min(wanted, titleArea.width()), titleArea.height()));
        QProxyStyle::drawControl(CE_PushButtonLabel, &title, painter, widget);
    }

    // The role of the ground a control's symbol lies on.
    static QPalette::ColorRole groundUnder(ControlElement element, const QStyleOption& option) {
        switch (element) {
        case CE_ItemViewItem:
            return QPalette::Base;
        case CE_PushButtonLabel:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
                button != nullptr && button->features.testFlag(QStyleOptionButton::Flat) &&
                !option.state.testAnyFlags(State_Sunken | State_On)) {
                return QPalette::Window;
            }
            return QPalette::Button;
        case CE_ToolButtonLabel:
            return QPalette::Button;
        default:
            return QPalette::Window;
        }
    }

    static constexpr int titleInset = 12;
    static constexpr int startInset = 8;
    static constexpr int symbolSpacing = 4;
    mutable bool edging_ = false;
    FocusRings rings_;
};

} // namespace

QStyle* AppStyle::create() {
    return new ReadableFusion;
}

std::pair<QColor, QColor> AppStyle::buttonFace(const QPalette& palette, QPalette::ColorGroup group) {
    // Painted once per button colour and state: the face depends on nothing else inside its frame.
    static QHash<QPair<QRgb, int>, std::pair<QColor, QColor>> painted;
    const QPair<QRgb, int> key(palette.color(group, QPalette::Button).rgba(), static_cast<int>(group));
    if (const auto known = painted.constFind(key); known != painted.constEnd()) {
        return *known;
    }
    constexpr int side = 32;
    constexpr int frame = 3;
    QImage face(side, side, QImage::Format_RGB32);
    face.fill(palette.color(group, QPalette::Window));
    QStyleOptionButton option;
    option.rect = face.rect();
    option.palette = palette;
    option.palette.setCurrentColorGroup(group);
    option.state = group == QPalette::Disabled ? QStyle::State_None : QStyle::State_Enabled;
    {
        QPainter painter(&face);
        QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, nullptr);
    }
    std::pair<QColor, QColor> extremes{QColor(Qt::black), QColor(Qt::white)};
    for (int y = frame; y < side - frame; ++y) {
        const QColor at = face.pixelColor(side / 2, y);
        extremes.first = ColorMath::contrast(at, Qt::black) > ColorMath::contrast(extremes.first, Qt::black)
                             ? at
                             : extremes.first;
        extremes.second = ColorMath::contrast(at, Qt::white) > ColorMath::contrast(extremes.second, Qt::white)
                              ? at
                              : extremes.second;
    }
    painted.insert(key, extremes);
    return extremes;
}

QColor AppStyle::disabledWords(const QColor& ink, const QPalette& palette, QPalette::ColorRole face,
                               double strength) {
    if (face != QPalette::Button) {
        const QColor ground = palette.color(QPalette::Disabled, face);
        return ColorMath::readableOn(ColorMath::faded(ink, ground, strength, disabledContrast), ground,
                                     disabledContrast);
    }
    // Faded toward the shade it reads worst on, then brought to read on the other too.
    const auto [lightest, darkest] = buttonFace(palette, QPalette::Disabled);
    const bool lightestIsWorse = ColorMath::contrast(ink, lightest) < ColorMath::contrast(ink, darkest);
    const QColor worse = lightestIsWorse ? lightest : darkest;
    const QColor other = lightestIsWorse ? darkest : lightest;
    const QColor faint = ColorMath::readableOn(ColorMath::faded(ink, worse, strength, disabledContrast),
                                               worse, disabledContrast);
    return ColorMath::readableOn(faint, other, disabledContrast);
}

const QWidget& AppStyle::ringedOn(const QWidget& focused) {
    return FocusRings::ringedByHolder(focused) ? *focused.parentWidget() : focused;
}

QPalette AppStyle::settled(const QPalette& palette) {
    // A palette's cache key changes with any change of its colours: the one settled last is the one
    // asked for again by most draws, and isn't hashed again.
    static qint64 lastAsked = 0;
    static QPalette lastKept;
    if (lastAsked != 0 && palette.cacheKey() == lastAsked) {
        QPalette drawn = lastKept;
        drawn.setCurrentColorGroup(palette.currentColorGroup());
        return drawn;
    }
    std::size_t hash = 0;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush& brush = palette.brush(static_cast<QPalette::ColorGroup>(group),
                                                static_cast<QPalette::ColorRole>(role));
            hash = qHashMulti(hash, brush.color().rgba64(), static_cast<int>(brush.style()),
                              brush.texture().cacheKey());
        }
    }
    // Painted on the window's thread only.
    static Keeping::KeptMap<std::size_t, QPalette> kept(64);
    const QPalette* held = kept.find(hash);
    if (held == nullptr || *held != palette) {
        held = &kept.put(hash, palette);
    }
    lastAsked = palette.cacheKey();
    lastKept = *held;
    // The group drawn in is the palette's own, not part of what makes two alike.
    QPalette drawn = *held;
    drawn.setCurrentColorGroup(palette.currentColorGroup());
    return drawn;
}

QColor AppStyle::edge(const QPalette& palette) {
    // The least step from the window toward its text that stands out at 3:1 (with a margin for the
    // smoothing of a rounded corner, and for a skin's surface, lighter and darker than its average), and
    // no stronger, so the keyboard's ring stands out from it in turn.
    constexpr double drawnMargin = 1.0;
    return ColorMath::apartFrom(palette.color(QPalette::Window), palette.color(QPalette::WindowText),
                                ColorMath::edgeContrast + drawnMargin);
}

QColor AppStyle::focusInk(const QPalette& palette) {
    // The highlight, moved toward the window's text by the least step that stands out at 3:1 (with a
    // margin for its smoothed corners) from every ground a ring lies on: a window, a field, a button's
    // face, and the edge of the control it goes round.
    constexpr double margin = 3.3;
    const QColor grounds[] = {palette.color(QPalette::Window), palette.color(QPalette::Base),
                              palette.color(QPalette::Button), edge(palette)};
    const auto weakest = [&](const QColor& ink) {
        double least = 21;
        for (const QColor& ground : grounds) {
            least = std::min(least, ColorMath::contrast(ink, ground));
        }
        return least;
    };
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor text = palette.color(QPalette::WindowText);
    QColor best = text;
    // A text of its own (a faint one on a tinted ground) may leave no step of the way to it apart from
    // them all: then the way to black or white.
    for (const QColor& toward :
         {text, ColorMath::extremeFor(grounds[0]), ColorMath::extremeFor(grounds[2])}) {
        for (int step = 0; step <= 10; ++step) {
            const QColor ink = ColorMath::mix(highlight, toward, step / 10.0);
            if (weakest(ink) >= margin) {
                return ink;
            }
            best = weakest(ink) > weakest(best) ? ink : best;
        }
    }
    return best;
}

void AppStyle::drawFocusRing(QPainter& painter, const QRectF& area, const QPalette& palette) {
    const QColor ink = focusInk(palette);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, focusRingWidth));
    const qreal half = focusRingWidth / 2;
    painter.drawRoundedRect(area.adjusted(half, half, -half, -half), focusRadius, focusRadius);
    // Inside it a line of the extreme apart from the ring: wherever the ring falls on its own colour
    // (a default button's edge, a chosen row), the line still shows the keyboard's place.
    painter.setPen(QPen(ColorMath::extremeFor(ink), 1));
    const qreal inner = focusRingWidth + 0.5;
    painter.drawRoundedRect(area.adjusted(inner, inner, -inner, -inner), focusRadius - half,
                            focusRadius - half);
    painter.restore();
}

void AppStyle::withoutMenuArrow(QToolButton& button) {
    button.setProperty(noMenuArrow, true);
}

void AppStyle::bare(QToolButton& button) {
    button.setAutoRaise(true);
    button.setProperty(bareButton, true);
}

void AppStyle::titleAtStart(QPushButton& button) {
    button.setProperty(startedTitle, true);
}

void AppStyle::smallControlSize(QPushButton& button) {
    TextStyles::give(button, TextRole::callout);
    button.setProperty(smallControl, true);
}

} // namespace velmorin
