#include "app/admin/members_pane_list.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/layout/spanning_rows.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QApplication>
#include <QCache>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>

namespace velmorin {
namespace {

constexpr int padX = 6;
constexpr int padY = 4;
constexpr int gap = 4;

QFont fontOf(const RowPiece& piece, const QFont& base) {
    QFont font = base;
    if (piece.size == RowPiece::Size::caption) {
        font = TextStyles::scaled(base, 0.85);
    } else if (piece.size == RowPiece::Size::smallCaption) {
        font = TextStyles::scaled(base, 0.77);
    }
    if (piece.semibold) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

// A text's width in a font, measured once: a colour emoji (a member's avatar, a flag) decodes its glyph's
// picture every time it is measured, and every row of a long list is measured at each load.
int advance(const QFont& font, const QString& text) {
    static QCache<QString, int> widths(8192);
    const QString key = font.key() + QChar(0x1F) + text;
    if (const int* known = widths.object(key)) {
        return *known;
    }
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    widths.insert(key, new int(wide));
    return wide;
}

// The font a row's leading avatar is drawn in, sized in pixels like the buddy list's.
QFont leadFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(QFontInfo(base).pixelSize());
    return font;
}

struct Placed {
    QRect rect;
    const RowPiece* piece;
    QFont font;
    bool wraps = false;
};

// Lays the look out in `width`, from the top left; returns the height used.
int layOut(const RowLook& look, const QFont& base, int width, std::vector<Placed>* placed) {
    const QFontMetrics leadMetrics(base);
    const int leadWidth = look.lead.isEmpty() ? 0 : advance(base, look.lead) + 8;
    const int left = padX + leadWidth;
    const int right = width - padX;
    int trailingWidth = 0;
    if (look.trailing) {
        const QFont font = fontOf(*look.trailing, base);
        trailingWidth = advance(font, look.trailing->text);
        if (placed != nullptr) {
            placed->push_back({QRect(right - trailingWidth, padY, trailingWidth, QFontMetrics(font).height()),
                               &*look.trailing, font});
        }
        trailingWidth += gap;
    }
    int y = padY;
    for (std::size_t index = 0; index < look.lines.size(); ++index) {
        const int lineRight = index == 0 ? right - trailingWidth : right;
        const int available = std::max(lineRight - left, 20);
        int x = left;
        int lineHeight = 0;
        for (const RowPiece& piece : look.lines[index]) {
            const QFont font = fontOf(piece, base);
            const QFontMetrics metrics(font);
            const int wide = advance(font, piece.text);
            if (x > left && x + wide > lineRight) {
                // Onto the next line.
                y += lineHeight + look.lineSpacing;
                x = left;
                lineHeight = 0;
            }
            // A pixel to spare: the advance is rounded, the drawn text is not.
            QRect box(x, y, wide + 1, metrics.height());
            const bool wraps = wide > lineRight - x;
            if (wraps) {
                box = metrics.boundingRect(QRect(x, y, available, 100'000), Qt::TextWrapAnywhere, piece.text);
                box.setWidth(available);
            }
            if (placed != nullptr) {
                placed->push_back({box, &piece, font, wraps});
            }
            x += box.width() + gap;
            lineHeight = std::max(lineHeight, box.height());
        }
        y += lineHeight + (index + 1 < look.lines.size() ? look.lineSpacing : 0);
    }
    return std::max(y + padY, leadMetrics.height() + 2 * padY);
}

} // namespace

AdminRowsModel::AdminRowsModel(Look look, QObject* parent)
    : QAbstractListModel(parent), look_(std::move(look)) {}

void AdminRowsModel::reset(int count) {
    beginResetModel();
    count_ = count;
    endResetModel();
}

RowLook AdminRowsModel::look(int row) const {
    // Each piece cut to a name's length and the avatar to a few characters, so that a 10,000-character
    // name or reason keeps a row a row.
    RowLook shown = look_(row);
    // The lead is an avatar, whatever text the server sent for it: its first character, at an
    // avatar's size, so that a long one can't push the row's words past its edge.
    shown.lead = OutsideText::line(qs(unicode::graphemePrefix(shown.lead.toStdString(), 1)));
    for (auto& line : shown.lines) {
        for (RowPiece& piece : line) {
            piece.text = piece.sentence ? OutsideText::shownSentence(*piece.sentence)
                                        : OutsideText::cutLine(piece.text);
        }
    }
    if (shown.trailing) {
        shown.trailing->text = OutsideText::cutLine(shown.trailing->text);
    }
    return shown;
}

int AdminRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant AdminRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_ ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    const RowLook made = look_(index.row());
    QStringList words;
    for (const auto& line : made.lines) {
        for (const RowPiece& piece : line) {
            words << (piece.sentence ? qs(piece.sentence->sent()) : piece.text);
        }
    }
    return words.join(u' ');
}

void AdminRowsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const auto* model = qobject_cast<const AdminRowsModel*>(index.model());
    if (model == nullptr) {
        return;
    }
    const RowLook look = model->look(index.row());
    std::vector<Placed> placed;
    layOut(look, option.font, option.rect.width(), &placed);
    painter->save();
    painter->translate(option.rect.topLeft());
    // A selected row reads in the highlight's text colour throughout.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const auto [text, secondary] = PaletteRules::rowInks(option);
    if (!look.lead.isEmpty()) {
        // An avatar: a colour emoji keeps its own colours; any other text is drawn in the row's ink, so
        // that it reads in dark mode too. At a row's size the glyph cache keeps the emoji's picture.
        const QFont font = leadFont(option.font);
        const QSizeF box(advance(option.font, look.lead) + 2, QFontMetrics(font).height());
        painter->setFont(EmojiPicture::colourFont(font));
        painter->setPen(text);
        painter->drawText(QRectF(QPointF(padX, (option.rect.height() - box.height()) / 2), box),
                          Qt::AlignCenter | Qt::TextSingleLine, look.lead);
    }
    // Each piece reads on the ground it lands on, the highlight or the list's base, as drawn in its face.
    const QColor ground = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
    for (const Placed& each : placed) {
        painter->setFont(each.font);
        const QColor ink = each.piece->color && !selected ? *each.piece->color
                           : each.piece->secondary        ? secondary
                                                          : text;
        painter->setPen(PaletteRules::inkIn(widget, ink, ground, Theme::drawnContrastFor(each.font)));
        painter->drawText(each.rect, (each.wraps ? Qt::TextWrapAnywhere : 0) | Qt::AlignLeft | Qt::AlignTop,
                          each.piece->text);
    }
    painter->restore();
}

QSize AdminRowsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AdminRowsModel*>(index.model());
    const int width = SpanningRows::width(option, 280);
    if (model == nullptr) {
        return {width, 24};
    }
    return {width, layOut(model->look(index.row()), option.font, width, nullptr)};
}

QListView* adminRowsView(AdminRowsModel& model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setModel(&model);
    view->setItemDelegate(new AdminRowsDelegate(view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are laid out as they come into view, so a long list shows at once.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(200);
    SpanningRows::follow(*view);
    return view;
}

void showCurrentRow(QListView& list, std::optional<std::size_t> row) {
    if (row) {
        list.selectionModel()->setCurrentIndex(list.model()->index(static_cast<int>(*row), 0),
                                               QItemSelectionModel::ClearAndSelect);
    } else {
        list.selectionModel()->clear();
    }
}

void putDetail(QScrollArea& scroll, QWidget* made) {
    if (QWidget* old = scroll.takeWidget()) {
        old->deleteLater();
    }
    if (made != nullptr) {
        scroll.setWidget(made);
    }
}

EmptyState* wrappingEmptyState() {
    auto* made = new EmptyState;
    if (auto* title = made->findChild<QLabel*>(QStringLiteral("emptyTitle"))) {
        title->setWordWrap(true);
    }
    return made;
}

} // namespace velmorin
