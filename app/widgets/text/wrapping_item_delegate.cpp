#include "app/widgets/text/wrapping_item_delegate.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "app/widgets/text/text_lines.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmorin {

namespace {

struct ItemText {
    QRect area;
    int margin;
};

ItemText itemText(const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The same inset the style gives an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    return {area.adjusted(margin, 0, -margin, 0), margin};
}

// Lays the text out in lines as wide as the width and gives back the height of the lines.
int layOut(QTextLayout& layout, const QStyleOptionViewItem& option, int width, int mostLines) {
    QString text = option.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(option.font);
    // An item is a line of the app's, its outside text isolated: it reads in the interface's direction.
    const Qt::LayoutDirection direction = TextDirection::of(text, TextDirection::Words::app);
    QTextOption textOption(
        QStyle::visualAlignment(direction, option.displayAlignment & Qt::AlignHorizontal_Mask));
    textOption.setTextDirection(direction);
    textOption.setWrapMode((option.features & QStyleOptionViewItem::WrapText) != 0
                               ? QTextOption::WrapAtWordBoundaryOrAnywhere
                               : QTextOption::NoWrap);
    layout.setTextOption(textOption);
    return TextLines::layOut(layout, width, mostLines);
}

// No more lines than the row shows (a table may hold its rows to a few): the last one shown ends with
// the ellipsis, rather than the text running on under the row's edge.
int shownLines(const QStyleOptionViewItem& item, const ItemText& text, int mostLines) {
    const int shown =
        std::max(1, static_cast<int>(text.area.height() / QFontMetricsF(item.font).lineSpacing()));
    return std::min(mostLines, shown);
}

} // namespace

bool WrappingItemDelegate::shownCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const ItemText text = itemText(item);
    if ((item.features & QStyleOptionViewItem::WrapText) == 0) {
        return fitted(item.text, item.fontMetrics, text.area.width()) != item.text;
    }
    QTextLayout layout;
    layOut(layout, item, text.area.width(), shownLines(item, text, mostLines_));
    return TextLines::cut(layout);
}

void WrappingItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    OutsideTextItems::initStyleOption(option, index);
    const auto* table = qobject_cast<const QTableView*>(option->widget);
    if (table != nullptr && table->wordWrap() &&
        option->features.testFlag(QStyleOptionViewItem::HasDisplay)) {
        option->text = OutsideText::cutLine(
            QStyledItemDelegate::displayText(index.data(Qt::DisplayRole), option->locale),
            {.characters = OutsideText::paragraphBounds.characters, .lines = 1});
    }
}

bool WrappingItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event != nullptr && view != nullptr && event->type() == QEvent::ToolTip &&
        index.data(Qt::ToolTipRole).toString().isEmpty() && shownCut(option, index)) {
        PlainByDefault::showTip(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
        return true;
    }
    return OutsideTextItems::helpEvent(event, view, option, index);
}

void WrappingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const ItemText text = itemText(item);
    if ((item.features & QStyleOptionViewItem::WrapText) == 0) {
        // A view that doesn't wrap shows its items on one line, cut with an ellipsis where the cell ends.
        item.text = fitted(item.text, item.fontMetrics, text.area.width());
    }
    QTextLayout layout;
    const int height = layOut(layout, item, text.area.width(), shownLines(item, text, mostLines_));

    // The style draws the item without its text, then the text goes in the style's place for it.
    QStyleOptionViewItem bare(item);
    bare.text.clear();
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);

    qreal top = text.area.top();
    // Text taller than its row shows its beginning, however it is aligned.
    if (height > text.area.height()) {
        top = text.area.top();
    } else if ((item.displayAlignment & Qt::AlignVCenter) != 0) {
        top += (text.area.height() - height) / 2.0;
    } else if ((item.displayAlignment & Qt::AlignBottom) != 0) {
        top += text.area.height() - height;
    }
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) == 0  ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) != 0 ? QPalette::Normal
                                                                                  : QPalette::Inactive;
    const QPalette::ColorRole role =
        (item.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setClipRect(text.area);
    painter->setPen(item.palette.color(group, role));
    TextLines::draw(*painter, layout, QPointF(text.area.left(), top));
    painter->restore();
}

QSize WrappingItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if ((item.features & QStyleOptionViewItem::WrapText) == 0 || option.rect.width() <= 0) {
        return hint;
    }
    // A view that wraps gives the width it has; a word longer than that takes more lines, not more width.
    const ItemText text = itemText(item);
    QTextLayout layout;
    const int lines = layOut(layout, item, text.area.width(), mostLines_);
    // The style's own hint lays the whole text out: the item's frame is measured on one line instead,
    // so that a long text is no taller than its most lines.
    QStyleOptionViewItem oneLine(item);
    oneLine.text = QStringLiteral(" ");
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const QSize single = style->sizeFromContents(QStyle::CT_ItemViewItem, &oneLine, QSize(), widget);
    const int frame = std::max(single.height() - item.fontMetrics.height(), 0);
    return {std::min(hint.width(), option.rect.width()), std::max(single.height(), lines + frame)};
}

} // namespace velmorin
