#pragma once
// How the checks read a control's edge and the keyboard's place in a window's pixels. An edge: along
// the middle of each side of a control that takes input, the strongest of its outermost lines
// (its frame, or its own ground where that stands out) against the commonest colour just outside
// it, held to 3:1 on three sides at least. The keyboard's place: each Tab stop drawn with the keys on it and
// without, the pixels around it compared one by one; the ring shows where enough of them differ by 3:1.
#include "app/appearance/app_style.hpp"
#include "app/im/rich_field.hpp"
#include "app/people/interest_chip.hpp"
#include "app/tests/contrast_support.hpp"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace velmorin::testing {

namespace edges {

// The commonest colour of the picture within the box; invalid for an empty box.
inline QColor commonest(const QImage& picture, const QRect& box) {
    const QRect within = box & picture.rect();
    QHash<QRgb, int> counts;
    QRgb most = 0;
    int seen = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            const int count = ++counts[line[x] | 0xff000000U];
            if (count > seen) {
                most = line[x] | 0xff000000U;
                seen = count;
            }
        }
    }
    return seen > 0 ? QColor::fromRgb(most) : QColor();
}

// Whether the widget takes input and draws an edge of its own: a framed field, a picker, a spin box, a
// button with a face, a framed list or text. A field inside a picker or a spin box is its parent's.
inline bool edged(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (qobject_cast<const QComboBox*>(parent) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(parent) != nullptr) {
        return false;
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        return field->hasFrame();
    }
    // A compose field draws its own face and outline round its frameless text.
    if (qobject_cast<const RichField*>(&widget) != nullptr ||
        qobject_cast<const InterestChip*>(&widget) != nullptr) {
        return true;
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        return !button->isFlat();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget)) {
        return spin->hasFrame();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        return combo->hasFrame();
    }
    const bool framedInput = qobject_cast<const QAbstractItemView*>(&widget) != nullptr ||
                             qobject_cast<const QTextEdit*>(&widget) != nullptr ||
                             qobject_cast<const QPlainTextEdit*>(&widget) != nullptr;
    const auto* frame = qobject_cast<const QFrame*>(&widget);
    return framedInput && frame != nullptr && frame->frameShape() != QFrame::NoFrame &&
           frame->frameWidth() > 0;
}

// The widget's place in the window, where the window shows all of it; empty where a part of it is
// hidden (scrolled away, cut by what holds it) or that is no longer in the window.
inline QRect wholePlace(const QWidget& widget, const QWidget& window) {
    if (!window.isAncestorOf(&widget)) {
        return {};
    }
    const QRect place(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    QRect shown = place;
    for (const QWidget* at = widget.parentWidget(); at != nullptr && at != &window; at = at->parentWidget()) {
        shown &= QRect(at->mapTo(&window, QPoint(0, 0)), at->size());
    }
    return shown == place && window.rect().contains(place) ? place : QRect();
}

// Where a text view's text lies, in the picture of `ringed` drawn with a margin of 2 (empty for any
// other stop): its viewport inside the document's margin.
inline QRect textArea(const QWidget& stop, const QWidget& ringed) {
    const auto* edit = qobject_cast<const QTextEdit*>(&stop);
    const auto* plain = qobject_cast<const QPlainTextEdit*>(&stop);
    const QAbstractScrollArea* area = edit != nullptr ? static_cast<const QAbstractScrollArea*>(edit) : plain;
    if (area == nullptr) {
        return {};
    }
    const int margin = static_cast<int>(edit != nullptr ? edit->document()->documentMargin()
                                                        : plain->document()->documentMargin());
    const QWidget* viewport = area->viewport();
    return QRect(viewport->mapTo(&ringed, QPoint(0, 0)) + QPoint(2, 2), viewport->size())
        .adjusted(margin, margin, -margin, -margin);
}

} // namespace edges

// Every control of the window that takes input whose edge stands out from what is around it at less
// than 3:1 in the picture drawn at `scale`, in words.
inline QStringList edgesApart(const QString& what, QWidget& window, const QImage& picture, int scale) {
    QStringList found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window) || !widget->isEnabled() ||
            !edges::edged(*widget)) {
            continue;
        }
        const QRect place = edges::wholePlace(*widget, window);
        if (place.width() < 8 || place.height() < 8) {
            continue;
        }
        const QRect box(place.topLeft() * scale, place.size() * scale);
        // The middle of each side, and how to step outward from it.
        struct Side {
            QRect line;
            QPoint out;
        };
        const int across = box.width() / 5;
        const int down = box.height() / 5;
        const Side sides[] = {{QRect(box.left() + across, box.top(), box.width() - 2 * across, 1), {0, -1}},
                              {QRect(box.left() + across, box.bottom(), box.width() - 2 * across, 1), {0, 1}},
                              {QRect(box.left(), box.top() + down, 1, box.height() - 2 * down), {-1, 0}},
                              {QRect(box.right(), box.top() + down, 1, box.height() - 2 * down), {1, 0}}};
        // Each side's reading: how strongly it stands out, its edge and the ground beside it.
        struct Reading {
            double ratio;
            QColor edge;
            QColor ground;
        };
        std::vector<Reading> readings;
        for (const Side& side : sides) {
            // Around it: a line one to two points out.
            QRect outside;
            for (int step = scale; step < 3 * scale; ++step) {
                outside |= side.line.translated(side.out * step);
            }
            if (!picture.rect().contains(outside)) {
                continue;
            }
            const QColor ground = edges::commonest(picture, outside);
            // Its edge: the strongest of its three outermost points' lines.
            Reading reading{1, ground, ground};
            for (int step = 0; step < 3 * scale; ++step) {
                const QColor line = edges::commonest(picture, side.line.translated(side.out * -step));
                if (const double ratio = contrast(line, ground); ratio > reading.ratio) {
                    reading = {ratio, line, ground};
                }
            }
            readings.push_back(reading);
        }
        // Its shape shows where three sides do: the fourth may lie against another part's own ground (a
        // header strip above a list), which is that part's edge as much as this one's.
        std::sort(readings.begin(), readings.end(),
                  [](const Reading& one, const Reading& other) { return one.ratio < other.ratio; });
        if (readings.size() == 4) {
            readings.erase(readings.begin());
        }
        if (readings.empty()) {
            continue;
        }
        const double weakest = readings.front().ratio;
        const QColor weakEdge = readings.front().edge;
        const QColor weakGround = readings.front().ground;
        if (weakest < ColorMath::edgeContrast) {
            found << what + QStringLiteral(
                                " %1×: the edge of %2 stands at %3:1 from what is around it (%4 on %5)")
                                .arg(scale)
                                .arg(describe(widget))
                                .arg(weakest, 0, 'f', 2)
                                .arg(weakEdge.name(), weakGround.name());
        }
    }
    return found;
}

// The window's Tab stops, in the order the keys go through them: each takes Tab, is shown and can be
// used, and the window shows all of it.
inline std::vector<QWidget*> tabStops(QWidget& window) {
    std::vector<QWidget*> stops;
    for (QWidget* next = window.nextInFocusChain(); next != nullptr && next != &window;
         next = next->nextInFocusChain()) {
        if (next->window() == &window && (next->focusPolicy() & Qt::TabFocus) != 0 &&
            next->focusProxy() == nullptr && next->isVisibleTo(&window) && next->isEnabled() &&
            !edges::wholePlace(*next, window).isEmpty() &&
            std::find(stops.begin(), stops.end(), next) == stops.end()) {
            stops.push_back(next);
        }
    }
    return stops;
}

// Every Tab stop of the window, shown and active, whose keyboard place doesn't show: drawn with the keys
// on it and without, at 1× and 2×, fewer pixels around it than a quarter of its outline's length differ
// by 3:1 (a caret alone, or a default button's edge turned a shade, is less). In words, with the most the two
// drawings differ by.
inline QStringList focusUnseen(const QString& what, QWidget& window) {
    QStringList found;
    const std::vector<QWidget*> stops = tabStops(window);
    if (stops.empty()) {
        return found;
    }
    // Round the outline the ring goes round: the stop's own, or its holder's.
    const auto region = [&](const QWidget& stop, int scale) {
        const QRect around =
            edges::wholePlace(AppStyle::ringedOn(stop), window).adjusted(-2, -2, 2, 2) & window.rect();
        QImage picture(around.size() * scale, QImage::Format_RGB32);
        picture.setDevicePixelRatio(scale);
        picture.fill(window.palette().color(QPalette::Window));
        window.render(&picture, QPoint(), QRegion(around));
        return picture;
    };
    // A stop may go as the keys move (a list's rows made again): each is read while it lasts.
    std::vector<QPointer<QWidget>> kept(stops.begin(), stops.end());
    for (const QPointer<QWidget>& stop : kept) {
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        QCoreApplication::processEvents();
        if (stop.isNull() || edges::wholePlace(*stop, window).isEmpty()) {
            continue;
        }
        const QImage without[] = {region(*stop, 1), region(*stop, 2)};
        stop->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (stop.isNull() || edges::wholePlace(*stop, window).isEmpty()) {
            continue;
        }
        if (!stop->hasFocus()) {
            found << what + ": " + describe(stop) + " takes Tab but not the keys";
            continue;
        }
        for (const int scale : {1, 2}) {
            const QImage with = region(*stop, scale);
            const QImage& before = without[scale - 1];
            if (with.size() != before.size()) {
                found << what + ": " + describe(stop) + " moves or grows as it takes the keys";
                continue;
            }
            // Where a text view lays out its text, only the caret may change: a ring there covers letters.
            const QRect text = edges::textArea(*stop, AppStyle::ringedOn(*stop));
            const QRect textBox(text.topLeft() * scale, text.size() * scale);
            int apart = 0;
            int overText = 0;
            double most = 1;
            for (int y = 0; y < with.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                for (int x = 0; x < with.width(); ++x) {
                    if (a[x] == b[x]) {
                        continue;
                    }
                    const double ratio = contrast(QColor::fromRgb(a[x]), QColor::fromRgb(b[x]));
                    most = std::max(most, ratio);
                    apart += ratio >= ColorMath::edgeContrast ? 1 : 0;
                    overText += ratio >= ColorMath::edgeContrast && textBox.contains(x, y) ? 1 : 0;
                }
            }
            if (const int caret = 3 * textBox.height(); overText > caret) {
                found << what + QStringLiteral(" %1×: the keyboard's ring on %2 covers its text (%3 px "
                                               "changed where the text lies)")
                                    .arg(scale)
                                    .arg(describe(stop))
                                    .arg(overText);
            }
            const QWidget& ringed = AppStyle::ringedOn(*stop);
            if (const int needed = (ringed.width() + ringed.height()) * scale / 2; apart < needed) {
                // VELMORIN_FOCUS_PICTURES=DIR keeps each stop that fails, drawn with and without the keys.
                if (const QString folder = qEnvironmentVariable("VELMORIN_FOCUS_PICTURES");
                    !folder.isEmpty()) {
                    const QString name = QString(what + u' ' + describe(stop))
                                             .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                                      QStringLiteral("-"));
                    with.save(QStringLiteral("%1/%2-%3x-with.png").arg(folder, name).arg(scale));
                    before.save(QStringLiteral("%1/%2-%3x-without.png").arg(folder, name).arg(scale));
                }
                found << what + QStringLiteral(" %1×: the keyboard on %2 changes %3 px by 3:1 of the %4 its "
                                               "ring needs (at most %5:1)")
                                    .arg(scale)
                                    .arg(describe(stop))
                                    .arg(apart)
                                    .arg(needed)
                                    .arg(most, 0, 'f', 2);
            }
        }
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    return found;
}

} // namespace velmorin::testing
