#include "app/buddylist/word_elision.hpp"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace velmorin::WordElision {

QString elided(const QString& text, int width, const std::function<int(const QString&)>& advance) {
    if (advance(text) <= width) {
        return text;
    }
    const QString ellipsis(QChar(0x2026));
    // The ends of words, from the last: the first that fits with the ellipsis is the cut.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.toEnd();
    for (qsizetype at = words.toPreviousBoundary(); at > 0; at = words.toPreviousBoundary()) {
        if (!words.boundaryReasons().testFlag(QTextBoundaryFinder::EndOfItem)) {
            continue;
        }
        const QString shown = text.left(at) + ellipsis;
        if (advance(shown) <= width) {
            return shown;
        }
    }
    // Not even the first word fits: as much of it as the room holds.
    QString shown = text;
    while (!shown.isEmpty() && advance(shown + ellipsis) > width) {
        shown.chop(1);
        // Never half of a surrogate pair.
        if (!shown.isEmpty() && shown.back().isHighSurrogate()) {
            shown.chop(1);
        }
    }
    return shown.isEmpty() ? QString() : shown + ellipsis;
}

QString elided(const QString& text, int width, const QFontMetrics& metrics) {
    return elided(text, width, [&metrics](const QString& shown) { return metrics.horizontalAdvance(shown); });
}

} // namespace velmorin::WordElision
