#include "app/buddylist/word_elision.hpp"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <vector>

namespace velmorin::WordElision {

namespace {

// Enough characters to fill the room once measured: no measurement ever takes more of the text than
// twice what the room shows, so the cost follows the room, not the text's length.
constexpr qsizetype firstPrefix = 128;

// The longest prefix worth measuring: the whole text when it fits, or a prefix already wider than the room.
QString prefixPastWidth(const QString& text, int width, const std::function<int(const QString&)>& advance,
                        bool& fitsWhole) {
    for (qsizetype length = firstPrefix;; length *= 2) {
        if (length >= text.size()) {
            fitsWhole = advance(text) <= width;
            return text;
        }
        // Never half of a surrogate pair.
        const qsizetype end = text.at(length - 1).isHighSurrogate() ? length + 1 : length;
        QString prefix = text.left(end);
        if (advance(prefix) > width) {
            fitsWhole = false;
            return prefix;
        }
    }
}

// The last of the ends (ascending) whose text, with the ellipsis, fits; a measured text grows with its
// prefix, so a halving search finds it in a few measurements.
qsizetype lastFitting(const QString& text, const std::vector<qsizetype>& ends, const QString& ellipsis,
                      int width, const std::function<int(const QString&)>& advance) {
    qsizetype found = -1;
    std::size_t low = 0;
    std::size_t high = ends.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (advance(text.left(ends[middle]) + ellipsis) <= width) {
            found = ends[middle];
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return found;
}

std::vector<qsizetype> boundaries(QTextBoundaryFinder::BoundaryType type, const QString& text,
                                  bool wordEnds) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (!wordEnds || finder.boundaryReasons().testFlag(QTextBoundaryFinder::EndOfItem)) {
            ends.push_back(at);
        }
    }
    return ends;
}

// A shown text isolates its right-to-left parts (outside_text.hpp); a cut one closes what it opened.
QString closeIsolates(QString shown) {
    int open = 0;
    for (const QChar c : shown) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
            ++open;
        } else if (c.unicode() == 0x2069 && open > 0) {
            --open;
        }
    }
    shown += QString(open, QChar(0x2069));
    return shown;
}

} // namespace

QString elided(const QString& text, int width, const std::function<int(const QString&)>& advance) {
    bool fitsWhole = false;
    const QString measured = prefixPastWidth(text, width, advance, fitsWhole);
    if (fitsWhole) {
        return text;
    }
    const QString ellipsis(QChar(0x2026));
    // The last word end that fits with the ellipsis is the cut.
    if (const qsizetype at = lastFitting(measured, boundaries(QTextBoundaryFinder::Word, measured, true),
                                         ellipsis, width, advance);
        at > 0) {
        return closeIsolates(measured.left(at) + ellipsis);
    }
    // Not even the first word fits: as many of its characters as the room holds.
    const qsizetype at = lastFitting(measured, boundaries(QTextBoundaryFinder::Grapheme, measured, false),
                                     ellipsis, width, advance);
    return at > 0 ? closeIsolates(measured.left(at) + ellipsis) : QString();
}

QString elided(const QString& text, int width, const QFontMetrics& metrics) {
    return elided(text, width, [&metrics](const QString& shown) { return metrics.horizontalAdvance(shown); });
}

} // namespace velmorin::WordElision
