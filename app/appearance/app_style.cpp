#include "app/appearance/app_style.hpp"

#include "app/appearance/skin_dressing.hpp"
#include "app/widgets/field_width.hpp"
#include "app/widgets/symbols.hpp"
#include "app/widgets/text_styles.hpp"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace velmorin {
namespace {

constexpr const char* noMenuArrow = "velmorinNoMenuArrow";
constexpr const char* smallControl = "velmorinSmallControl";
constexpr const char* startedTitle = "velmorinTitleAtStart";
constexpr const char* bareButton = "velmorinBare";

// Fusion outlines a box a shade darker than the window: on a dark window that line is all but black
// on near-black, and even on a light one it is faint. The outline here lies a little past half-way
// from the window to its text, whichever way round they are.
QColor readableOutline(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    constexpr double towardText = 0.55;
    const auto mix = [](double from, double to) { return from + (to - from) * towardText; };
    return QColor::fromRgbF(static_cast<float>(mix(window.redF(), text.redF())),
                            static_cast<float>(mix(window.greenF(), text.greenF())),
                            static_cast<float>(mix(window.blueF(), text.blueF())));
}

class ReadableFusion : public QProxyStyle {
public:
    ReadableFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || button == nullptr) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Fusion takes its outline as the window colour darkened by 140 %; the window colour it is
        // handed is the one that darkens to the readable outline. Nothing else in a box uses it.
        QStyleOptionButton readable = *button;
        readable.palette.setColor(QPalette::Window, readableOutline(button->palette).lighter(140));
        QProxyStyle::drawPrimitive(element, &readable, painter, widget);
    }

    // A flat tool button that isn't raised, pressed or on draws its title straight on what is behind
    // it, where the button colour's text may not read (a skin's light surface under a dark palette):
    // it takes the window's text there, as a label would.
    // The symbols of a control are drawn on the control's own surface: its face, or for a flat one
    // what is behind it, in the palette it is drawn with.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            element == CE_PushButtonLabel && button != nullptr && widget != nullptr && widget->property(startedTitle).toBool()) {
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
            flat.palette.setColor(group, QPalette::ButtonText, tool->palette.color(group, QPalette::WindowText));
        }
        const Symbols::Surface surface(flat.palette, QPalette::Window);
        QProxyStyle::drawControl(element, &flat, painter, widget);
    }

    // Fusion marks a focused tool button only by the tint of a raised one; on a checked one (the page a
    // toolbar shows) the keyboard's place would not show at all. A focused tool button is ringed in the
    // palette's highlight, as fields are.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (control == CC_ToolButton && tool != nullptr && widget != nullptr && widget->property(bareButton).toBool()) {
            // Only its title and symbol, drawn as a flat button's are: on what is behind it, in its own ink.
            QStyleOptionToolButton label = *tool;
            label.state &= ~(State_Raised | State_Sunken | State_On | State_MouseOver);
            label.state |= State_AutoRaise;
            label.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
            drawControl(CE_ToolButtonLabel, &label, painter, widget);
        } else if (control == CC_ToolButton && tool != nullptr && widget != nullptr && widget->property(noMenuArrow).toBool()) {
            QStyleOptionToolButton plain = *tool;
            plain.features &= ~QStyleOptionToolButton::HasMenu;
            QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        } else {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        if (control != CC_ToolButton || !option->state.testFlag(State_HasFocus)) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), focusRing));
        painter->setBrush(Qt::NoBrush);
        const qreal inset = focusRing / 2;
        painter->drawRoundedRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset), 3, 3);
        painter->restore();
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
            const QSize wide(std::max(contents.width(), fieldTextWidth(*field, field->placeholderText())), contents.height());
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

    void unpolish(QWidget* widget) override {
        widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange && qobject_cast<QComboBox*>(watched) != nullptr) {
            QEvent measureAgain(QEvent::StyleChange);
            QCoreApplication::sendEvent(watched, &measureAgain);
        } else if (auto* area = qobject_cast<QScrollArea*>(watched); area != nullptr && event->type() == QEvent::FontChange) {
            // Once every part has its new font: the fonts a text style gives follow the same change of look.
            QMetaObject::invokeMethod(area, [area] { fitHiddenContent(*area); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
            // Posted, so the area measures the content once its own layout has been laid out anew.
            if (QScrollArea* area = scrolledIn(static_cast<QWidget*>(watched))) {
                QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
            }
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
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
        QWidget* viewport = widget->parentWidget();
        auto* area = qobject_cast<QScrollArea*>(viewport != nullptr ? viewport->parentWidget() : nullptr);
        return area != nullptr && area->widgetResizable() && area->widget() == widget ? area : nullptr;
    }

    // Fusion centres a push button's title and symbol together; a button of a list of choices keeps its
    // title at its start and its symbol at the far end, each drawn by Fusion in a place of its own width.
    void drawTitleAtStart(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const {
        const QRect inner = button.rect.adjusted(startInset, 0, -startInset, 0);
        QRect titleArea = inner;
        if (!button.icon.isNull()) {
            QStyleOptionButton symbol = button;
            symbol.text.clear();
            const QRect end(inner.right() - button.iconSize.width() + 1, button.rect.y(), button.iconSize.width(),
                            button.rect.height());
            symbol.rect = QStyle::visualRect(button.direction, button.rect, end);
            QProxyStyle::drawControl(CE_PushButtonLabel, &symbol, painter, widget);
            titleArea.setRight(end.left() - symbolSpacing);
        }
        QStyleOptionButton title = button;
        title.icon = QIcon();
        const int wanted = button.fontMetrics.boundingRect(inner, Qt::AlignVCenter | Qt::TextShowMnemonic, button.text).width();
        title.rect = QStyle::visualRect(button.direction, button.rect,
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
    static constexpr qreal focusRing = 2;
};

} // namespace

QStyle* AppStyle::create() { return new ReadableFusion; }

void AppStyle::withoutMenuArrow(QToolButton& button) { button.setProperty(noMenuArrow, true); }

void AppStyle::bare(QToolButton& button) {
    button.setAutoRaise(true);
    button.setProperty(bareButton, true);
}

void AppStyle::titleAtStart(QPushButton& button) { button.setProperty(startedTitle, true); }

void AppStyle::smallControlSize(QPushButton& button) {
    TextStyles::give(button, TextRole::callout);
    button.setProperty(smallControl, true);
}

} // namespace velmorin
