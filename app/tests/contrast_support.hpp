#pragma once
// How the contrast checks read a window's pixels: each text's box and each symbol's, drawn at a scale,
// measured as the commonest ink against the commonest ground of the box, and held to 4.5:1 for body
// text and 3:1 for large text and symbols.
#include "app/im/chat_log.hpp"
#include "app/tests/scene_test_support.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QToolButton>

#include <unordered_map>

namespace velmorin::testing {

// The ink of a box and the ground it stands on.
struct Reading {
    QColor ink;
    QColor ground;
    double ratio = 21;
};

// The commonest colour of the box is its ground, and every pixel within 1.5:1 of it belongs to the ground
// too (a gradient, a face's shading). The ink lies on the side of the ground (lighter or darker) where
// the box's strongest pixel is, and is the colour that a tenth of the pixels on that side reach: a
// text's solid strokes, not its shaded edges, and never a single strong pixel of a pale text. A text
// with nothing apart from its ground reads at the strongest pixel there is.
inline Reading readBox(const QImage& picture, const QRect& box) {
    const QRect area = box.intersected(picture.rect());
    std::unordered_map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[line[x] | 0xff000000U];
        }
    }
    if (counts.empty()) {
        return {};
    }
    const QColor ground(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first);
    const auto lightness = [](const QColor& color) { return contrast(color, Qt::black); };
    struct Seen {
        QColor color;
        double ratio;
        int count;
    };
    std::vector<Seen> seen;
    Seen strongest{ground, 1, 0};
    for (const auto& [rgb, count] : counts) {
        const QColor color(rgb);
        const Seen one{color, contrast(color, ground), count};
        seen.push_back(one);
        if (one.ratio > strongest.ratio) {
            strongest = one;
        }
    }
    constexpr double groundSpread = 1.5;
    if (strongest.ratio < groundSpread) {
        return {strongest.color, ground, strongest.ratio};
    }
    const bool lighter = lightness(strongest.color) > lightness(ground);
    std::vector<Seen> ink;
    int inkPixels = 0;
    for (const Seen& one : seen) {
        if (one.ratio >= groundSpread && (lightness(one.color) > lightness(ground)) == lighter) {
            ink.push_back(one);
            inkPixels += one.count;
        }
    }
    std::sort(ink.begin(), ink.end(), [](const Seen& a, const Seen& b) { return a.ratio > b.ratio; });
    int reached = 0;
    for (const Seen& one : ink) {
        reached += one.count;
        if (reached * 10 >= inkPixels) {
            return {one.color, ground, one.ratio};
        }
    }
    return {strongest.color, ground, strongest.ratio};
}

// Large text (24 px, or 19 px bold) and symbols need 3:1; body text 4.5:1.
inline double requiredFor(const QFont& font) {
    const int pixels = QFontInfo(font).pixelSize();
    return pixels >= 24 || (font.weight() >= QFont::Bold && pixels >= 19) ? 3.0 : 4.5;
}

// A window as drawn at a scale, on its window colour.
inline QImage drawn(QWidget& window, int scale) {
    QImage picture(window.size() * scale, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(window.palette().color(QPalette::Window));
    window.render(&picture);
    return picture;
}

// One place to measure: where, in the window's own points, and how strongly it must read.
struct Measured {
    QString what;
    const QWidget* widget;
    QRect box;
    double required;
};

// A part dimmed as a whole (the buddy list while the connection is being made again) can't be used now.
inline bool inDimmedPart(const QWidget& widget, const QWidget& window) {
    for (const QWidget* at = &widget; at != nullptr && at != &window; at = at->parentWidget()) {
        if (const auto* dim = qobject_cast<const QGraphicsOpacityEffect*>(at->graphicsEffect()); dim != nullptr && dim->opacity() < 1) {
            return true;
        }
    }
    return false;
}

inline bool hasWords(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The cells with text that a view shows in its viewport now, from the top row down, each column of
// each row; the cells that a widget of the view stands over are left to that widget.
inline std::vector<QModelIndex> shownCells(const QAbstractItemView& view) {
    std::vector<QModelIndex> cells;
    const QWidget& port = *view.viewport();
    QModelIndex last;
    for (int y = 0; y < port.height(); ++y) {
        const QModelIndex at = view.indexAt(QPoint(port.width() / 2, y));
        if (!at.isValid() || at.sibling(at.row(), 0) == last) {
            continue;
        }
        last = at.sibling(at.row(), 0);
        for (int column = 0; column < view.model()->columnCount(at.parent()); ++column) {
            const QModelIndex cell = at.sibling(at.row(), column);
            if (!view.visualRect(cell).isEmpty() && view.indexWidget(cell) == nullptr && hasWords(cell.data().toString())) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

// Every shown text and symbol of a window: labels (one disabled on its own is measured too: secondary
// text is never made by disabling; one inside a part that can't be used now may be faint), the titles of
// controls that can be used, the symbols of tool buttons, every row a list shows, and each row of a
// conversation's log (as a whole: its message's ink is the commonest).
inline std::vector<Measured> measuredPlaces(const QWidget& window) {
    std::vector<Measured> places;
    const auto add = [&](const QString& what, const QWidget* widget, const QRect& local, double required) {
        QRect box(widget->mapTo(&window, local.topLeft()), local.size());
        // Only what the window shows of it: a box inside a scrolled view is cut by the view. Cut by
        // every widget around it rather than by what is visible now, which is nothing while the
        // window is drawn off the screen.
        for (const QWidget* at = widget; at != nullptr && at != &window; at = at->parentWidget()) {
            box = box.intersected(QRect(at->mapTo(&window, QPoint(0, 0)), at->size()));
        }
        if (!box.isEmpty()) {
            places.push_back({what, widget, box, required});
        }
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->size().isEmpty() || inDimmedPart(*widget, window)) {
            continue;
        }
        if (auto* log = qobject_cast<ChatLog*>(const_cast<QWidget*>(widget)); log != nullptr) {
            // A message's own colour is brought to 3.5:1 on the log and no further; lines read back
            // from the chat log are faded, and say so.
            for (int row = 0; row < log->model().rowCount(); ++row) {
                const QString what = (log->rowFor(row).opacity < 1 ? "faded row " : "row ") + QString::number(row);
                add(what + " of the log", log->viewport(), log->rowRect(row), 3.5);
            }
            continue;
        }
        // Every row a list shows, chosen or not, as its delegate draws it: each cell's text against the
        // ground under it. A cell with a widget of its own is read as that widget.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view != nullptr && view->model() != nullptr) {
            for (const QModelIndex& index : shownCells(*view)) {
                const QString text = index.data().toString();
                const bool chosen = view->selectionModel() != nullptr && view->selectionModel()->isSelected(index);
                add((chosen ? "chosen row \"" : "row \"") + text.left(40) + '"', view->viewport(), view->visualRect(index),
                    requiredFor(view->font()));
            }
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr) {
            const bool inDisabledPart = !label->isEnabled() && !label->testAttribute(Qt::WA_ForceDisabled);
            if (hasWords(label->text()) && !inDisabledPart) {
                add('"' + label->text().left(40) + '"', label, label->contentsRect(), requiredFor(label->font()));
            }
            continue;
        }
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button == nullptr || !button->isEnabled()) {
            continue;
        }
        const auto* tool = qobject_cast<const QToolButton*>(button);
        if (tool != nullptr && !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            const QSize icon = tool->iconSize();
            add("symbol of " + (tool->toolTip().isEmpty() ? tool->objectName() : tool->toolTip()), tool,
                QRect(QPoint((tool->width() - icon.width()) / 2 - 1, (tool->height() - icon.height()) / 2 - 1),
                      icon + QSize(2, 2)),
                3.0);
            continue;
        }
        if (!hasWords(button->text())) {
            continue;
        }
        QRect box = button->rect();
        if (qobject_cast<const QCheckBox*>(button) != nullptr || qobject_cast<const QRadioButton*>(button) != nullptr) {
            QStyleOptionButton option;
            option.initFrom(button);
            const auto element = qobject_cast<const QCheckBox*>(button) != nullptr ? QStyle::SE_CheckBoxContents
                                                                                    : QStyle::SE_RadioButtonContents;
            box = button->style()->subElementRect(element, &option, button);
        } else {
            // Inside the face's frame.
            box = box.adjusted(3, 3, -3, -3);
        }
        add('"' + button->text().left(40) + '"', button, box, requiredFor(button->font()));
    }
    return places;
}

} // namespace velmorin::testing
