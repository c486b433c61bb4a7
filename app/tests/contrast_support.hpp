#pragma once
// How the contrast checks read a window's pixels: each text's box and each symbol's, drawn at a scale,
// measured as the commonest ink against the commonest ground of the box, and held to 4.5:1 for body
// text and 3:1 for large text and symbols.
#include "app/appearance/color_math.hpp"
#include "app/im/chat_log.hpp"
#include "app/outside/network_badge.hpp"
#include "app/tests/scene_test_support.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace velmorin::testing {

// The ink of a box and the ground it stands on.
struct Reading {
    QColor ink;
    QColor ground;
    double ratio = 21;
    // Nothing in the box stands apart from its ground.
    bool blank = false;
};

namespace reading {

// Whether `pixel` is `ink` laid over `ground` in part, as the smoothed edge of a stroke in that ink is:
// each channel the same share of the way from the ground's to the ink's, give or take the rounding
// and the smoothing's own curve.
inline bool blendOf(QRgb pixel, QRgb ink, QRgb ground) {
    const int pixelChannels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int inkChannels[3] = {qRed(ink), qGreen(ink), qBlue(ink)};
    const int groundChannels[3] = {qRed(ground), qGreen(ground), qBlue(ground)};
    int widest = 0;
    for (int channel = 1; channel < 3; ++channel) {
        if (std::abs(inkChannels[channel] - groundChannels[channel]) >
            std::abs(inkChannels[widest] - groundChannels[widest])) {
            widest = channel;
        }
    }
    const int span = inkChannels[widest] - groundChannels[widest];
    if (span == 0) {
        return false;
    }
    const double share = static_cast<double>(pixelChannels[widest] - groundChannels[widest]) / span;
    if (share < 0 || share > 1) {
        return false;
    }
    for (int channel = 0; channel < 3; ++channel) {
        const double expected =
            groundChannels[channel] + share * (inkChannels[channel] - groundChannels[channel]);
        if (std::abs(pixelChannels[channel] - expected) > 16) {
            return false;
        }
    }
    return true;
}

} // namespace reading

// The commonest colour of the box is its ground, and every pixel within 1.5:1 of it belongs to the ground
// too (a gradient, a face's shading). The ink lies on the side of the ground (lighter or darker) where
// the box's strongest pixel is. Each ink pixel counts as the ink of the stroke it edges: the strongest
// pixel beside it (or itself) of which it is a blend with the ground, so a thin text at 1×, whose
// smoothed edges outnumber its solid core, reads at the ink its core takes. The ink is the colour that
// a tenth of the ink pixels reach so counted: a text's strokes, never a single strong pixel (a small
// symbol, another colour's speck) beside a pale text. A text with nothing apart from its ground reads
// at the strongest pixel there is.
inline Reading readBox(const QImage& picture, const QRect& box) {
    const QRect area = box.intersected(picture.rect());
    if (area.isEmpty()) {
        return {};
    }
    // The box's colours, and each pixel as the number of its colour.
    std::unordered_map<QRgb, int> numbers;
    std::vector<QRgb> colours;
    std::vector<int> counts;
    std::vector<int> pixels(static_cast<std::size_t>(area.width()) * area.height());
    int* next = pixels.data();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb last = 0;
        int number = -1;
        for (int x = area.left(); x <= area.right(); ++x) {
            // Runs of one colour (the ground, mostly) are numbered without a look-up.
            const QRgb rgb = line[x] | 0xff000000U;
            if (number < 0 || rgb != last) {
                const auto [found, added] = numbers.try_emplace(rgb, static_cast<int>(colours.size()));
                if (added) {
                    colours.push_back(rgb);
                    counts.push_back(0);
                }
                last = rgb;
                number = found->second;
            }
            ++counts[static_cast<std::size_t>(number)];
            *next++ = number;
        }
    }
    const auto groundNumber =
        static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const QColor ground(colours[groundNumber]);
    const auto lightness = [](const QColor& color) { return contrast(color, Qt::black); };
    std::vector<double> ratios;
    ratios.reserve(colours.size());
    for (const QRgb rgb : colours) {
        ratios.push_back(contrast(QColor(rgb), ground));
    }
    const auto strongest =
        static_cast<std::size_t>(std::max_element(ratios.begin(), ratios.end()) - ratios.begin());
    constexpr double groundSpread = 1.5;
    if (ratios[strongest] < groundSpread) {
        return {QColor(colours[strongest]), ground, ratios[strongest], true};
    }
    // Each colour's strength as ink: its contrast where it lies on the strongest pixel's side, else none.
    const double groundLightness = lightness(ground);
    const bool lighter = lightness(QColor(colours[strongest])) > groundLightness;
    std::vector<double> inkStrength(colours.size(), 0);
    for (std::size_t number = 0; number < colours.size(); ++number) {
        if (ratios[number] >= groundSpread &&
            (lightness(QColor(colours[number])) > groundLightness) == lighter) {
            inkStrength[number] = ratios[number];
        }
    }
    // Plain loops over plain arrays: the checks run unoptimised, over every box of every window.
    std::vector<int> strokes(colours.size(), 0);
    int inkPixels = 0;
    const int width = area.width();
    const int height = area.height();
    const int* numbered = pixels.data();
    const double* strength = inkStrength.data();
    for (int y = 0; y < height; ++y) {
        const int top = y > 0 ? y - 1 : y;
        const int bottom = y + 1 < height ? y + 1 : y;
        for (int x = 0; x < width; ++x) {
            const int own = numbered[y * width + x];
            if (strength[own] == 0) {
                continue;
            }
            const int left = x > 0 ? x - 1 : x;
            const int right = x + 1 < width ? x + 1 : x;
            int stroke = own;
            for (int row = top; row <= bottom; ++row) {
                for (int column = left; column <= right; ++column) {
                    const int beside = numbered[row * width + column];
                    if (strength[beside] > strength[stroke] &&
                        reading::blendOf(colours[static_cast<std::size_t>(own)],
                                         colours[static_cast<std::size_t>(beside)], colours[groundNumber])) {
                        stroke = beside;
                    }
                }
            }
            ++strokes[static_cast<std::size_t>(stroke)];
            ++inkPixels;
        }
    }
    std::vector<std::size_t> byStrength(colours.size());
    std::iota(byStrength.begin(), byStrength.end(), std::size_t{0});
    std::sort(byStrength.begin(), byStrength.end(),
              [&](std::size_t a, std::size_t b) { return inkStrength[a] > inkStrength[b]; });
    int reached = 0;
    for (const std::size_t number : byStrength) {
        reached += strokes[number];
        if (strokes[number] > 0 && reached * 10 >= inkPixels) {
            return {QColor(colours[number]), ground, ratios[number]};
        }
    }
    return {QColor(colours[strongest]), ground, ratios[strongest]};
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
    // A band of a list's cell, which may fall between its lines: only what it shows is read.
    bool band = false;
};

// The place as drawn at `scale` where it reads below what it needs; nothing where it reads, or where a
// band of a cell holds no text.
inline std::optional<Reading> shortfall(const QImage& picture, const Measured& place, int scale) {
    const Reading reading = readBox(picture, QRect(place.box.topLeft() * scale, place.box.size() * scale));
    if (reading.ratio >= place.required || (place.band && reading.blank)) {
        return std::nullopt;
    }
    return reading;
}

// A part dimmed as a whole (the buddy list while the connection is being made again) can't be used now.
inline bool inDimmedPart(const QWidget& widget, const QWidget& window) {
    for (const QWidget* at = &widget; at != nullptr && at != &window; at = at->parentWidget()) {
        if (const auto* dim = qobject_cast<const QGraphicsOpacityEffect*>(at->graphicsEffect());
            dim != nullptr && dim->opacity() < 1) {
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
            if (!view.visualRect(cell).isEmpty() && view.indexWidget(cell) == nullptr &&
                hasWords(cell.data().toString())) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

// Where a button with a title draws its symbol, in the button's own points: the pixels that differ
// when the symbol is swapped for a clear one of its size, so any style's and direction's arrangement
// is found as drawn. Empty for a button without one.
inline QRect symbolBoxOf(const QAbstractButton& shown) {
    if (shown.icon().isNull() || shown.iconSize().isEmpty()) {
        return {};
    }
    auto& button = const_cast<QAbstractButton&>(shown);
    // An effect (a shadow) draws a picture it keeps of the button, which a hidden button never draws again.
    QGraphicsEffect* effect = button.graphicsEffect();
    const bool effectWasOn = effect != nullptr && effect->isEnabled();
    if (effectWasOn) {
        effect->setEnabled(false);
    }
    const auto draw = [&button] {
        QImage picture(button.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        button.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    };
    const QImage with = draw();
    const QIcon icon = button.icon();
    QPixmap clear(button.iconSize());
    clear.fill(Qt::transparent);
    const bool signalsWereBlocked = button.blockSignals(true);
    button.setIcon(QIcon(clear));
    const QImage without = draw();
    button.setIcon(icon);
    button.blockSignals(signalsWereBlocked);
    if (effectWasOn) {
        effect->setEnabled(true);
    }
    QRect box;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x) {
            if (a[x] != b[x]) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box.isEmpty() ? box : box.adjusted(-1, -1, 1, 1);
}

// What the window shows of a box of the widget, in the window's points: a box inside a scrolled view is
// cut by the view. Cut by every widget around it rather than by what is visible now, which is nothing
// while the window is drawn off the screen. Nothing for a box the view's edge leaves less than half of
// (the next row of a scrolled page, under its end): it shows a sliver of its ground and hardly any of
// its ink, and a member scrolls to read it.
inline std::optional<QRect> shownBox(const QWidget& window, const QWidget& widget, const QRect& local) {
    QRect box(widget.mapTo(&window, local.topLeft()), local.size());
    for (const QWidget* at = &widget; at != nullptr && at != &window; at = at->parentWidget()) {
        box = box.intersected(QRect(at->mapTo(&window, QPoint(0, 0)), at->size()));
    }
    if (box.isEmpty() || 2 * box.height() < local.height()) {
        return std::nullopt;
    }
    return box;
}

// Every shown text and symbol of a window: labels (one disabled on its own is measured too: secondary
// text is never made by disabling; one inside a part that can't be used now may be faint), the titles of
// controls that can be used and the symbols beside them, the placeholders of empty fields that can be,
// the symbols of tool buttons, every row a list shows, and each row of a conversation's log (as a whole: its
// message's ink is the commonest).
inline std::vector<Measured> measuredPlaces(const QWidget& window) {
    std::vector<Measured> places;
    const auto add = [&](const QString& what, const QWidget* widget, const QRect& local, double required,
                         bool band = false) {
        if (const auto box = shownBox(window, *widget, local)) {
            places.push_back({what, widget, *box, required, band});
        }
    };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // A window over it (an alert it holds up) is read as a window of its own.
        if (widget->window() != &window || !widget->isVisibleTo(&window) || widget->size().isEmpty() ||
            inDimmedPart(*widget, window)) {
            continue;
        }
        if (auto* log = qobject_cast<ChatLog*>(const_cast<QWidget*>(widget)); log != nullptr) {
            // A message's own colour is brought to 3.5:1 on the log and no further; lines read back
            // from the chat log are faded, and say so.
            for (int row = 0; row < log->model().rowCount(); ++row) {
                const QString what =
                    (log->rowFor(row).opacity < 1 ? "faded row " : "row ") + QString::number(row);
                add(what + " of the log", log->viewport(), log->rowRect(row), 3.5);
            }
            continue;
        }
        // Every row a list shows, chosen or not, as its delegate draws it: each cell's text against the
        // ground under it. A cell with a widget of its own is read as that widget.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget);
            view != nullptr && view->model() != nullptr) {
            for (const QModelIndex& index : shownCells(*view)) {
                // A row the list's edge cuts to a sliver shows none of its text, only what lies along
                // that edge (a skin's border).
                const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
                if (shown.height() < view->fontMetrics().height() / 2) {
                    continue;
                }
                const QString text = index.data().toString();
                const bool chosen =
                    view->selectionModel() != nullptr && view->selectionModel()->isSelected(index);
                const QString what = (chosen ? "chosen row \"" : "row \"") + text.left(40) + '"';
                const QRect cell = view->visualRect(index);
                add(what, view->viewport(), cell, requiredFor(view->font()));
                // A delegate may draw several texts in a cell, a paler line under the name: each band
                // of a line's height is read too, so the strongest text doesn't stand for the rest. A
                // cell with a symbol is read as one: its symbol needs only 3:1.
                const int band = std::max(8, view->fontMetrics().height() * 2 / 3);
                const bool texts = index.data(Qt::DecorationRole).isNull();
                for (int top = cell.top(); texts && cell.height() > 2 * band && top + band <= cell.bottom();
                     top += band / 2) {
                    add(what + QStringLiteral(" at its line %1").arg((top - cell.top()) / band + 1),
                        view->viewport(), QRect(cell.left(), top, cell.width(), band),
                        requiredFor(view->font()), true);
                }
            }
        }
        // A connection's light is a symbol of its state on the window it stands on.
        if (const auto* light = qobject_cast<const ConnectionLight*>(widget);
            light != nullptr && light->look() != ConnectionLook::offline &&
            light->look() != ConnectionLook::invisible) {
            add("light of a connection", light, light->rect(), 3.0);
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr) {
            const bool inDisabledPart = !label->isEnabled() && !label->testAttribute(Qt::WA_ForceDisabled);
            // A field's prompt reads in a field that can't be used too: it says what the field waits for.
            const bool prompt = label->foregroundRole() == QPalette::PlaceholderText;
            if (hasWords(label->text()) && (!inDisabledPart || prompt)) {
                add('"' + label->text().left(40) + '"', label, label->contentsRect(),
                    requiredFor(label->font()));
            }
            // A symbol drawn from the palette's rules reads on the ground around it as any symbol does.
            if (const QVariant symbol = label->property(PaletteRules::symbolProperty);
                symbol.isValid() && !inDisabledPart) {
                add("symbol " + symbol.toString(), label, label->contentsRect(), 3.0);
            }
            continue;
        }
        // A field's placeholder, shown while it is empty, reads on the field's ground as its text does.
        if (const auto* field = qobject_cast<const QLineEdit*>(widget);
            field != nullptr && field->isEnabled() && field->text().isEmpty() &&
            hasWords(field->placeholderText())) {
            QStyleOptionFrame option;
            option.initFrom(field);
            option.lineWidth = field->hasFrame()
                                   ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field)
                                   : 0;
            const QRect contents =
                field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
            const QFontMetrics metrics(field->font());
            add("placeholder \"" + field->placeholderText().left(40) + '"', field,
                QRect(contents.left() + 1, contents.center().y() - metrics.height() / 2,
                      std::min(metrics.horizontalAdvance(field->placeholderText()) + 4, contents.width() - 1),
                      metrics.height()),
                requiredFor(field->font()));
            continue;
        }
        const auto* edit = qobject_cast<const QTextEdit*>(widget);
        const auto* plain = qobject_cast<const QPlainTextEdit*>(widget);
        const QTextDocument* document = edit != nullptr    ? edit->document()
                                        : plain != nullptr ? plain->document()
                                                           : nullptr;
        const QString placeholder = edit != nullptr    ? edit->placeholderText()
                                    : plain != nullptr ? plain->placeholderText()
                                                       : QString();
        if (document != nullptr && widget->isEnabled() && document->isEmpty() && hasWords(placeholder)) {
            const auto* area = static_cast<const QAbstractScrollArea*>(widget);
            const QFontMetrics metrics(document->defaultFont());
            const int margin = static_cast<int>(document->documentMargin());
            add("placeholder \"" + placeholder.left(40) + '"', area->viewport(),
                QRect(
                    margin, margin,
                    std::min(metrics.horizontalAdvance(placeholder) + 4, area->viewport()->width() - margin),
                    metrics.height()),
                requiredFor(document->defaultFont()));
            continue;
        }
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button == nullptr) {
            continue;
        }
        // A button that can't be used still says what it is: its words read at 3:1 on its face.
        if (!button->isEnabled()) {
            if (hasWords(button->text()) && qobject_cast<const QPushButton*>(button) != nullptr) {
                add("disabled \"" + button->text().left(40) + '"', button,
                    button->rect().adjusted(3, 3, -3, -3), 3.0);
            }
            continue;
        }
        const auto* tool = qobject_cast<const QToolButton*>(button);
        if (tool != nullptr && !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            const QSize icon = tool->iconSize();
            add("symbol of " + (tool->toolTip().isEmpty() ? tool->objectName() : tool->toolTip()), tool,
                QRect(
                    QPoint((tool->width() - icon.width()) / 2 - 1, (tool->height() - icon.height()) / 2 - 1),
                    icon + QSize(2, 2)),
                3.0);
            continue;
        }
        if (!hasWords(button->text())) {
            continue;
        }
        // A symbol beside a title (a status line's chevron) is a minority of the title's box, so it is
        // read on its own: it stands on the button's ground as the title does.
        if (const QRect symbol = symbolBoxOf(*button); !symbol.isEmpty()) {
            add("symbol beside \"" + button->text().left(40) + '"', button, symbol, 3.0);
        }
        QRect box = button->rect();
        if (qobject_cast<const QCheckBox*>(button) != nullptr ||
            qobject_cast<const QRadioButton*>(button) != nullptr) {
            QStyleOptionButton option;
            option.initFrom(button);
            const auto element = qobject_cast<const QCheckBox*>(button) != nullptr
                                     ? QStyle::SE_CheckBoxContents
                                     : QStyle::SE_RadioButtonContents;
            box = button->style()->subElementRect(element, &option, button);
            // The box or circle itself is what says it can be ticked: a symbol, at 3:1 on its ground.
            const auto indicator = qobject_cast<const QCheckBox*>(button) != nullptr
                                       ? QStyle::SE_CheckBoxIndicator
                                       : QStyle::SE_RadioButtonIndicator;
            add("indicator of \"" + button->text().left(40) + '"', button,
                button->style()->subElementRect(indicator, &option, button).adjusted(-1, -1, 1, 1), 3.0);
        } else {
            // Inside the face's frame.
            box = box.adjusted(3, 3, -3, -3);
        }
        add('"' + button->text().left(40) + '"', button, box, requiredFor(button->font()));
    }
    return places;
}

namespace reading {

// Whether the box holds a line of ink under its words: a row of the box where pixels as strong as half
// the ink's contrast run along most of the width the ink spans. No letter of a word draws one.
inline bool underlined(const QImage& picture, const QRect& box, const Reading& reading) {
    const QRect area = box.intersected(picture.rect());
    const double strong = std::sqrt(reading.ratio);
    int left = area.right() + 1;
    int right = area.left() - 1;
    int longest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (contrast(QColor(line[x] | 0xff000000U), reading.ground) >= strong) {
                left = std::min(left, x);
                right = std::max(right, x);
                longest = std::max(longest, ++run);
            } else {
                run = 0;
            }
        }
    }
    constexpr double mostOfTheWidth = 0.6;
    return right > left && longest >= mostOfTheWidth * (right - left + 1);
}

} // namespace reading

// Every link the window shows (a control made a link, a label of rich text with links) as drawn at a
// scale: it reads at what its font needs on its ground, its ink has a hue apart from the words around it
// (the window's words for a control, the label's own for a label's links), and a line runs under it.
// A link that reads as the words around it is a fault in any look.
inline QStringList linksLikeWords(const QString& what, const QWidget& window, const QImage& picture,
                                  int scale) {
    QStringList found;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window) || widget->size().isEmpty() ||
            !widget->isEnabled() || inDimmedPart(*widget, window)) {
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(widget);
        const bool labelLinks = label != nullptr && label->textFormat() != Qt::PlainText &&
                                label->text().contains(QStringLiteral("<a "));
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const bool linkControl =
            button != nullptr && PaletteRules::isLink(*button) && hasWords(button->text());
        if (!labelLinks && !linkControl) {
            continue;
        }
        const std::optional<QRect> shown =
            shownBox(window, *widget, labelLinks ? label->contentsRect() : widget->rect());
        if (!shown) {
            continue;
        }
        const QRect box(shown->topLeft() * scale, shown->size() * scale);
        const Reading read = readBox(picture, box);
        const QWidget* around =
            labelLinks || widget->parentWidget() == nullptr ? widget : widget->parentWidget();
        const QColor words = around->palette().color(QPalette::WindowText);
        // On a skin's textured surface at 2x no colour of the ground may outnumber the link's own ink,
        // which the box then reads as its ground: its ink can't be read from the box there.
        if (contrast(read.ground, around->palette().color(QPalette::Window)) >= 1.5) {
            continue;
        }
        const QString name = QStringLiteral("%1 %2x: link \"%3\"")
                                 .arg(what)
                                 .arg(scale)
                                 .arg((labelLinks ? label->text() : button->text()).left(60));
        if (read.ratio < requiredFor(widget->font())) {
            found << name + QStringLiteral(" reads at %1:1 (%2 on %3)")
                                .arg(read.ratio, 0, 'f', 2)
                                .arg(read.ink.name(), read.ground.name());
        }
        if (!ColorMath::hueApart(read.ink, words)) {
            found << name + QStringLiteral(" is drawn in %1, as the words %2 around it")
                                .arg(read.ink.name(), words.name());
        }
        if (!reading::underlined(picture, box, read)) {
            found << name + QStringLiteral(" has no line under it");
        }
    }
    return found;
}

} // namespace velmorin::testing
