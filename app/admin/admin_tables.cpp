#include "app/admin/admin_tables.hpp"

#include "app/admin/admin_look.hpp"
#include "app/appearance/color_math.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace velmorin::AdminTables {

namespace {

constexpr const char* refitQueued = "velmorinRefitQueued";
constexpr const char* lineLimit = "velmorinLineLimit";

constexpr int linkPadding = 4;

class LinkButton : public QPushButton {
public:
    // The button asks for room for a word or two of each name, as a table's cell does; narrower, it
    // cuts more.
    explicit LinkButton(Sentence title)
        : QPushButton(OutsideText::shownSentence(title, OutsideText::wordBounds)
                          .replace(QLatin1Char('&'), QStringLiteral("&&"))),
          title_(std::move(title)), sent_(qs(title_.sent())) {}

    QString shown() const {
        return OutsideTextItems::fittedSentence(title_, fontMetrics(), width() - 2 * linkPadding);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        showTip();
    }

    bool event(QEvent* event) override {
        // A tooltip the window gives the link (where it leads) is its own: it stays, whatever the width.
        if (event->type() == QEvent::ToolTipChange && !settingTip_) {
            given_ = toolTip();
            showTip();
        }
        return QPushButton::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = shown().replace(QLatin1Char('&'), QStringLiteral("&&"));
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    // The title at any width.
    QString whole() const { return OutsideText::shownSentence(title_); }

    // Only a cut title needs its whole beside it, above whatever tooltip the link was given.
    void showTip() {
        QString tip = given_;
        if (shown() != whole()) {
            tip = given_.isEmpty() ? sent_ : sent_ + QLatin1Char('\n') + given_;
        }
        if (tip != toolTip()) {
            settingTip_ = true;
            setToolTip(tip);
            settingTip_ = false;
        }
    }

    Sentence title_;
    QString sent_;
    QString given_;
    bool settingTip_ = false;
};

} // namespace

QString shownTitle(const QPushButton& link) {
    const auto* made = dynamic_cast<const LinkButton*>(&link);
    return made != nullptr ? made->shown() : link.text();
}

namespace {

void queueRefit(QTableWidget* table) {
    if (table->property(refitQueued).toBool()) {
        return;
    }
    table->setProperty(refitQueued, true);
    QMetaObject::invokeMethod(
        table, [table] { fitRows(table); }, Qt::QueuedConnection);
}

// A new face (a skin's larger one, or the look's own again) makes every row's lines taller or shorter:
// the rows are measured again in it, as a table filled in that face measures them.
class FaceFollower : public QObject {
public:
    explicit FaceFollower(QTableWidget& table) : QObject(&table), table_(table) {
        table.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            queueRefit(&table_);
        }
        return false;
    }

private:
    QTableWidget& table_;
};

} // namespace

void followColumns(QTableWidget* table) {
    // A stretched column changes width with the table; one refit per turn of the event loop however
    // many columns moved.
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
                     [table] { queueRefit(table); });
    // Rows filled in are measured as they come, not left at the header's size for a row.
    QObject::connect(table->model(), &QAbstractItemModel::rowsInserted, table,
                     [table] { queueRefit(table); });
    new FaceFollower(*table);
}

namespace {

// Longer runs are names and codes, which break anywhere rather than widen their column.
constexpr qsizetype longestWord = 16;

// In the fractions of a pixel the cells lay their lines out in: rounded down, the word would break.
int widestWord(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (word.size() <= longestWord) {
            widest = std::max(widest, static_cast<int>(std::ceil(metrics.horizontalAdvance(word))));
        }
    }
    return widest;
}

// What a cell widget keeps beside a label's text: its own layout's margins and the label's.
int besideLabel(const QWidget& cell, const QLabel& label) {
    int beside = label.contentsMargins().left() + label.contentsMargins().right() + 2 * label.margin();
    for (const QWidget* at = label.parentWidget(); at != nullptr;
         at = at == &cell ? nullptr : at->parentWidget()) {
        if (at->layout() != nullptr) {
            beside += at->layout()->contentsMargins().left() + at->layout()->contentsMargins().right();
        }
    }
    return beside;
}

} // namespace

int leastWidth(const QTableWidget& table, int column) {
    int least = table.horizontalHeader()->sectionSizeHint(column);
    // A cell is its column less the grid line beside it.
    const int grid = table.showGrid() ? 1 : 0;
    // The style's inset of an item's text, and the wrapping delegate's inside it, on each side.
    const int inset =
        4 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1) + grid;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (const QTableWidgetItem* item = table.item(row, column)) {
            least = std::max(least, widestWord(item->text(), table.font()) + inset);
        }
        if (const QWidget* cell = table.cellWidget(row, column)) {
            QList<const QLabel*> labels;
            if (const auto* own = qobject_cast<const QLabel*>(cell)) {
                labels << own;
            }
            for (const QLabel* label : cell->findChildren<QLabel*>()) {
                labels << label;
            }
            for (const QLabel* label : labels) {
                if (label->wordWrap()) {
                    least = std::max(least, widestWord(label->text(), label->font()) +
                                                besideLabel(*cell, *label) + grid);
                }
            }
        }
    }
    return least;
}

void fitRows(QTableWidget* table) {
    table->setProperty(refitQueued, false);
    // A hidden cell's layouts hold what they measured in the face they had: laid out anew from the
    // inside out first, each measures the face it has now, as a cell made in that face does. A cell
    // whose text wraps counts at its column's width alone, below: the view would take the height it
    // likes at a width of its own, which a hidden cell may not have measured in this face yet.
    std::vector<QWidget*> wrapping;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (QWidget* cell = table->cellWidget(row, column)) {
                QList<QWidget*> parts = cell->findChildren<QWidget*>();
                parts.prepend(cell);
                std::for_each(parts.rbegin(), parts.rend(), [](QWidget* part) {
                    if (part->layout() != nullptr) {
                        part->layout()->invalidate();
                        part->layout()->activate();
                    }
                });
                if (cell->hasHeightForWidth() && cell->maximumHeight() == QWIDGETSIZE_MAX) {
                    cell->setMaximumHeight(0);
                    wrapping.push_back(cell);
                }
            }
        }
    }
    table->resizeRowsToContents();
    for (QWidget* cell : wrapping) {
        cell->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The view sizes a row by what its cell widgets would like at widths of their own: one whose text
    // wraps is measured again at its column's width, as it is drawn.
    for (int row = 0; row < table->rowCount(); ++row) {
        int needed = table->rowHeight(row);
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QWidget* cell = table->cellWidget(row, column);
                cell != nullptr && cell->hasHeightForWidth()) {
                needed = std::max(needed, cell->heightForWidth(table->columnWidth(column)));
            }
        }
        if (needed > table->rowHeight(row)) {
            table->setRowHeight(row, needed);
        }
    }
    const int lines = table->property(lineLimit).toInt();
    if (lines <= 0) {
        return;
    }
    // A cell's own margins come on top of its lines of text, which lay out at the font's exact spacing.
    const int highest = static_cast<int>(std::ceil(QFontMetricsF(table->font()).lineSpacing() * lines)) + 10;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->rowHeight(row) > highest) {
            table->setRowHeight(row, highest);
        }
    }
}

void limitRows(QTableWidget* table, int lines) {
    table->setProperty(lineLimit, lines);
    fitRows(table);
}

QTableWidgetItem* cell(const std::string& text) {
    auto* item = new QTableWidgetItem(qs(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* cell(const OutsideWords& text) {
    QTableWidgetItem* item = cell(std::string());
    item->setData(Qt::DisplayRole, OutsideText::itemText(text));
    return item;
}

QPushButton* linkButton(const std::string& title, const QString& name) {
    return linkButton(Sentence::outside(title), name);
}

QPushButton* linkButton(const Sentence& title, const QString& name) {
    auto* button = new LinkButton(title);
    button->setObjectName(name);
    button->setFlat(true);
    PaletteRules::linkText(*button);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 4px; border: none; }"));
    return button;
}

QPushButton* destructive(const QString& title, const QString& name) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    PaletteRules::role(*button, QPalette::ButtonText, &AdminLook::destructive);
    return button;
}

QPushButton* approveButton(QLineEdit& reason) {
    auto* approve = new QPushButton(QStringLiteral("Approve"));
    approve->setObjectName(QStringLiteral("approve"));
    approve->setDefault(true);
    QObject::connect(&reason, &QLineEdit::returnPressed, approve, [&reason, approve] {
        if (reason.text().isEmpty()) {
            approve->click();
        }
    });
    return approve;
}

QWidget* detailScroll(const QString& name, int spacing, QVBoxLayout** column) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(16, 16, 16, 16);
    (*column)->setSpacing(spacing);
    scroll->setWidget(content);
    LeastSize::widthOfContents(*scroll);
    return scroll;
}

CapsuleBadge statusBadge(const std::string& text, const QColor& color, const QPalette& palette) {
    // A tint of the list's ground, opaque, so that the word reads on a selected row's highlight too.
    const QColor ground = palette.color(QPalette::Base);
    constexpr double tint = 0.15;
    const QColor fill = ColorMath::mix(ground, color, tint);
    return CapsuleBadge{qs(text), color, fill};
}

QWidget* badgeView(const std::string& text, QColor (*ink)(const QPalette&)) {
    auto* view = new CapsuleBadgeView(CapsuleBadgeView::OnPalette([text, ink](const QPalette& palette) {
                                          return statusBadge(text, ink(palette), palette);
                                      }),
                                      {});
    view->setObjectName("badge");
    view->setAccessibleName(qs(text));
    return view;
}

namespace {

// The grey stand-in with its symbol, drawn at every paint so it follows light and dark.
class PicturePlaceholder : public QWidget {
public:
    PicturePlaceholder(std::string_view symbol, QSize size, int radius) : symbol_(symbol), radius_(radius) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), radius_, radius_);
        const int side = std::min(20, std::min(width(), height()) - 4);
        const QPixmap symbol =
            Symbols::pixmap(symbol_, side, palette().color(QPalette::PlaceholderText), devicePixelRatioF());
        painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2), symbol);
    }

private:
    std::string_view symbol_;
    int radius_;
};

// Clips the picture to the rounded rectangle of its frame.
class RoundedFrame : public QWidget {
public:
    RoundedFrame(QWidget* content, QSize size, int radius) {
        setFixedSize(size);
        content->setParent(this);
        content->setGeometry(rect());
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

} // namespace

QWidget* picture(const std::optional<QUrl>& url, PictureFit fit, std::string_view symbol, QSize size,
                 int radius) {
    auto* image = new RemoteImage(url, fit, new PicturePlaceholder(symbol, size, radius));
    image->setObjectName("picture");
    image->setFixedSize(size);
    return new RoundedFrame(image, size, radius);
}

} // namespace velmorin::AdminTables
