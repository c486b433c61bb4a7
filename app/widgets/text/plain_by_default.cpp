#include "app/widgets/text/plain_by_default.hpp"

#include "app/widgets/helpers/kept_child.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_text.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

namespace velmorin::PlainByDefault {

namespace {

constexpr const char* richTextAllowed = "velmorinRichTextAllowed";

// The pieces a label's text was made of, each as its shown and its sent text and whether they differ.
constexpr const char* sentPartsProperty = "velmorinSentParts";

void keepParts(QLabel& label, const std::vector<OutsideText::Part>& parts) {
    const bool changed =
        std::any_of(parts.begin(), parts.end(), [](const OutsideText::Part& part) { return part.changed; });
    if (!changed) {
        label.setProperty(sentPartsProperty, QVariant());
        return;
    }
    QStringList kept;
    for (const OutsideText::Part& part : parts) {
        kept << part.shown << part.sent << (part.changed ? QStringLiteral("1") : QString());
    }
    label.setProperty(sentPartsProperty, kept);
}

std::vector<OutsideText::Part> keptParts(const QLabel& label) {
    const QStringList kept = label.property(sentPartsProperty).toStringList();
    std::vector<OutsideText::Part> parts;
    for (qsizetype at = 0; at + 2 < kept.size(); at += 3) {
        parts.push_back({.shown = kept[at], .sent = kept[at + 1], .changed = !kept[at + 2].isEmpty()});
    }
    return parts;
}

// The text last put in a label here, and whether it is a member's writing: a text a window set since
// is the app's.
constexpr const char* shownProperty = "velmorinShownText";
constexpr const char* writtenProperty = "velmorinWrittenText";

void setParts(QLabel& label, std::vector<OutsideText::Part> parts, TextDirection::Words words) {
    parts = TextDirection::marked(std::move(parts), words);
    keepParts(label, parts);
    const QString shown = OutsideText::joinedShown(parts);
    label.setText(shown);
    label.setProperty(shownProperty, shown);
    label.setProperty(writtenProperty, words == TextDirection::Words::written);
}

OutsideText::Isolation isolationFor(TextDirection::Words words) {
    return words == TextDirection::Words::written ? OutsideText::Isolation::none
                                                  : OutsideText::Isolation::isolated;
}

bool allowed(const QLabel& label) {
    return label.property(richTextAllowed).toBool();
}

// A view still on the delegate Qt gave it takes the one every delegate of ours derives from
// (outside_text_items.hpp).
void showItemsPlain(QAbstractItemView& view) {
    const QAbstractItemDelegate* delegate = view.itemDelegate();
    if (delegate != nullptr && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject &&
        delegate->parent() == &view) {
        view.setItemDelegate(new OutsideTextItems(&view));
    }
}

// How wide a choice box grows for its items, in average characters: past it the current item ends in
// an ellipsis, so that one long item can't widen its sheet past the screen.
constexpr int widestChoice = 40;
// How wide its list of items opens, past the box's own width.
constexpr int widestChoiceList = 60;

// Sets the width the list may open to: never narrower than the box.
void boundChoiceList(QComboBox& box) {
    const int bound = std::max(box.width(), box.fontMetrics().averageCharWidth() * widestChoiceList);
    if (QWidget* list = box.view()->parentWidget(); list != nullptr && list->maximumWidth() != bound) {
        list->setMaximumWidth(bound);
    }
}

// A box that holds an item longer than it grows for asks for its bound's width, rather than measuring
// that item whole for a width it can't have. Items [first, last] are the ones to look at.
void boundChoiceWidth(QComboBox& box, int first, int last) {
    if (box.sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) {
        return;
    }
    for (int index = std::max(first, 0); index <= last && index < box.count(); ++index) {
        if (box.itemText(index).size() > widestChoice) {
            box.setMinimumContentsLength(widestChoice);
            box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            return;
        }
    }
}

// The model whose items a box was last bounded for.
constexpr const char* followedModelProperty = "velmorinFollowedChoices";

// Bounds the box for its items now and for every item its model gains or changes later: a server's
// list that grows after the box first showed would otherwise widen it (and its window) to its longest
// item. A box given another model is followed anew when it is next polished or painted.
void followChoices(QComboBox& box) {
    QAbstractItemModel* model = box.model();
    if (box.property(followedModelProperty).value<QObject*>() == model) {
        return;
    }
    box.setProperty(followedModelProperty, QVariant::fromValue<QObject*>(model));
    boundChoiceWidth(box, 0, box.count() - 1);
    // Only rows of the box's own column at its root are its items.
    const auto items = [&box, model](const QModelIndex& parent, int first, int last) {
        if (box.model() == model && parent == box.rootModelIndex()) {
            boundChoiceWidth(box, first, last);
        }
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &box, items);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &box,
                     [items](const QModelIndex& from, const QModelIndex& to) {
                         items(from.parent(), from.row(), to.row());
                     });
    QObject::connect(model, &QAbstractItemModel::modelReset, &box, [&box, model] {
        if (box.model() == model) {
            boundChoiceWidth(box, 0, box.count() - 1);
        }
    });
}

// A choice box's list draws its items through the one delegate base, whatever Qt gave it; the box and
// its list are as wide as a long item needs only up to a bound.
void showChoicesPlain(QComboBox& box) {
    followChoices(box);
    if (qobject_cast<const OutsideTextItems*>(box.itemDelegate()) == nullptr) {
        box.setItemDelegate(new OutsideTextItems(&box));
    }
    if (box.maximumWidth() == QWIDGETSIZE_MAX) {
        const int arrow = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
        box.setMaximumWidth(box.fontMetrics().averageCharWidth() * widestChoice + arrow +
                            2 * box.iconSize().width());
    }
    boundChoiceList(box);
}

// The choice box's own style option, which only the box (or a class of it) may ask for.
struct ChoiceOption : QComboBox {
    using QComboBox::initStyleOption;
};

// A choice box that can't be typed in draws its current item as a line, as the box itself would draw
// it otherwise. One that can be typed in shows it in its line edit, a text field of its own.
bool paintChoice(QComboBox& box) {
    if (box.isEditable()) {
        return false;
    }
    QStyleOptionComboBox option;
    void (QComboBox::*initStyleOption)(QStyleOptionComboBox*) const = &ChoiceOption::initStyleOption;
    (box.*initStyleOption)(&option);
    const QString current = box.currentIndex() < 0 ? box.placeholderText() : option.currentText;
    // Cut to the box's label with an ellipsis, as a view cuts its items, never mid-letter.
    QRect label =
        box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    if (!option.currentIcon.isNull()) {
        label.adjust(option.iconSize.width() + 4, 0, 0, 0);
    }
    option.currentText = OutsideTextItems::fitted(current, box.fontMetrics(), label.width());
    QStylePainter painter(&box);
    painter.setPen(box.palette().color(QPalette::Text));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return true;
}

// The title the window manager draws is a line, cut, beginning with the interface's mark: a title that
// begins with a right-to-left name ("%1 — Chat") reads in the interface's direction there too, and one a
// window set raw can't hide or turn the words around it. The widget's own title stays as the window set
// it; Qt hands the window manager its title with the modified mark worked in, so that is what is shaped.
// A window that set no title (an alert) is named for the program, as the window manager would name it.
void markTitle(QWidget& window) {
    if (QWindow* handle = window.windowHandle(); handle != nullptr && window.isWindow()) {
        const QString title =
            handle->title().isEmpty() ? QGuiApplication::applicationDisplayName() : handle->title();
        const QString marked = TextDirection::title(PlainText::line(title, PlainText::mostTitleCharacters));
        if (marked != handle->title()) {
            handle->setTitle(marked);
        }
    }
}

// Sees every event of the application: a polish, a choice box's paint and a title's change are all it
// acts on, so it looks at the type first.
class PlainLabels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* label = qobject_cast<QLabel*>(watched); label != nullptr && !allowed(*label)) {
                label->setTextFormat(Qt::PlainText);
            } else if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
                showItemsPlain(*view);
            } else if (auto* box = qobject_cast<QComboBox*>(watched)) {
                showChoicesPlain(*box);
            }
            return false;
        case QEvent::Show:
        case QEvent::ModifiedChange:
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                markTitle(*widget);
            }
            return false;
        case QEvent::Paint:
            if (auto* box = qobject_cast<QComboBox*>(watched)) {
                followChoices(*box);
                return paintChoice(*box);
            }
            return false;
        case QEvent::Resize:
            if (auto* box = qobject_cast<QComboBox*>(watched)) {
                boundChoiceList(*box);
            }
            return false;
        case QEvent::ToolTip:
            // A widget's own tooltip is shown here, cut, rather than whole by the widget. One that has
            // none may show tooltips of its parts (an item view, a scene), each through showTip.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && !widget->toolTip().isEmpty()) {
                showTip(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget,
                        widget->toolTipDuration());
                return true;
            }
            return false;
        case QEvent::WindowTitleChange:
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                markTitle(*widget);
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void install(QApplication& application) {
    // Once: a second install finds the filter among the application's children.
    keptChild<PlainLabels>(application, [&application] {
        auto* filter = new PlainLabels(&application);
        application.installEventFilter(filter);
        return filter;
    });
}

namespace {

// The widest line of a tooltip, in characters: Qt breaks a tooltip's lines only once it is wider than
// the screen, and never inside a word, so a long word stays one line thousands of pixels wide.
constexpr int tipLineCharacters = 80;

// The cut text with a line feed after the last space of each line before the widest, or inside a word
// where there is none in its second half, between two characters: nothing else of it changes, but that
// past a tooltip's lines, which short lines that wrap can reach before its characters, an ellipsis
// stands for the rest.
QString tipLines(const QString& text) {
    QString lines;
    lines.reserve(text.size() + text.size() / tipLineCharacters);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype lineStart = 0;
    qsizetype lastSpace = -1;
    int counted = 0;
    qsizetype from = 0;
    int broken = 1;
    const auto full = [&broken] { return ++broken > OutsideText::tipBounds.lines; };
    for (qsizetype to = characters.toNextBoundary(); to >= 0; from = to, to = characters.toNextBoundary()) {
        const QChar first = text.at(from);
        if (first == u'\n' || first == u'\r' || first == QChar::LineSeparator ||
            first == QChar::ParagraphSeparator) {
            if (to < text.size() && full()) {
                return lines + text.mid(lineStart, from - lineStart) + QChar(0x2026);
            }
            lines += text.mid(lineStart, to - lineStart);
            lineStart = to;
            lastSpace = -1;
            counted = 0;
            continue;
        }
        if (first == u' ') {
            lastSpace = from;
        }
        if (++counted > tipLineCharacters) {
            // A space early in the line would leave most of it empty ("Away:" over a long word).
            const qsizetype breakAt = lastSpace >= lineStart + tipLineCharacters / 2 ? lastSpace + 1 : from;
            if (full()) {
                return lines + text.mid(lineStart, breakAt - lineStart) + QChar(0x2026);
            }
            lines += text.mid(lineStart, breakAt - lineStart) + u'\n';
            lineStart = breakAt;
            lastSpace = -1;
            counted = static_cast<int>(from - lineStart) + 1;
        }
    }
    return lines + text.mid(lineStart);
}

} // namespace

QString shownTip(const QString& text) {
    return tipLines(OutsideText::cutParagraph(text, OutsideText::tipBounds));
}

void showTip(const QPoint& globalPos, const QString& text, QWidget* widget, int msecDisplayTime) {
    QToolTip::showText(globalPos, shownTip(text), widget, QRect(), msecDisplayTime);
}

void allowRichText(QLabel& label) {
    label.setProperty(richTextAllowed, true);
    label.setTextFormat(Qt::RichText);
}

void setOutsideText(QLabel& label, const QString& sent, OutsideText::Shape shape,
                    TextDirection::Words words) {
    setParts(label, OutsideText::parts(sent, shape, isolationFor(words)), words);
}

void setCutText(QLabel& label, const QString& sent, OutsideText::Shape shape, OutsideText::Bounds bounds,
                TextDirection::Words words) {
    setParts(label, OutsideText::cutParts(sent, shape, bounds, isolationFor(words)), words);
}

void setShownText(QLabel& label, const QString& shown) {
    setParts(label, OutsideText::parts(shown, OutsideText::Shape::paragraph), TextDirection::Words::app);
}

void setMixedText(QLabel& label, const Sentence& sentence) {
    setParts(label, OutsideText::mixedLine(sentence), TextDirection::Words::app);
}

TextDirection::Words wordsOf(const QLabel& label) {
    return label.property(shownProperty).toString() == label.text() &&
                   label.property(writtenProperty).toBool()
               ? TextDirection::Words::written
               : TextDirection::Words::app;
}

SentText sentText(const QLabel& label) {
    std::vector<OutsideText::Part> parts = keptParts(label);
    // A text set since, without its pieces, is what it shows.
    if (parts.empty() || OutsideText::joinedShown(parts) != label.text()) {
        return {label.text(), {}};
    }
    return {OutsideText::joinedSent(parts), std::move(parts)};
}

QString SentText::slice(int from, int to) const {
    return parts.empty() ? text.mid(from, to - from) : OutsideText::sentSlice(parts, from, to);
}

bool drawsMarkup(const QLabel& label) {
    switch (label.textFormat()) {
    case Qt::PlainText:
        return false;
    case Qt::RichText:
    case Qt::MarkdownText:
        return true;
    case Qt::AutoText:
        return Qt::mightBeRichText(label.text());
    }
    return true;
}

} // namespace velmorin::PlainByDefault
