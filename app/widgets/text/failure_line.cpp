#include "app/widgets/text/failure_line.hpp"

#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QLabel>

#include <algorithm>
#include <utility>

namespace velmorin::FailureLine {

void show(QLabel& line, const QString& failure, Visibility visibility) {
    PlainByDefault::setCutText(line, failure, OutsideText::Shape::paragraph, bounds);
    // A long word wraps inside itself, within the same few lines.
    if (auto* wrapping = qobject_cast<WrappingLabel*>(&line)) {
        wrapping->setMostLines(bounds.lines);
    }
    // Only a cut line has a tooltip: one that shows whole would say it twice.
    const std::vector<OutsideText::Part> parts = PlainByDefault::sentText(line).parts;
    // The ellipsis of a cut ends the parts, or the isolate a right-to-left cut ends in.
    const bool cut =
        std::any_of(parts.rbegin(), parts.rbegin() + std::min<std::ptrdiff_t>(2, std::ssize(parts)),
                    [](const OutsideText::Part& part) {
                        return part.changed && !part.sent.isEmpty() && part.shown == QString(QChar(0x2026));
                    });
    line.setToolTip(cut ? failure : QString());
    if (visibility == Visibility::follows) {
        line.setVisible(!failure.isEmpty());
    }
}

void show(QLabel& line, const std::optional<Sentence>& failure, Visibility visibility) {
    if (failure) {
        show(line, *failure, visibility);
    } else {
        show(line, QString(), visibility);
    }
}

namespace {

// The characters of the app's words, and how many outside pieces share the rest.
std::pair<qsizetype, qsizetype> wordsAndPieces(const Sentence& failure) {
    qsizetype words = 0;
    qsizetype pieces = 0;
    for (const Sentence::Piece& piece : failure.pieces()) {
        piece.outside ? ++pieces : words += qs(piece.text).size();
    }
    return {words, pieces};
}

bool oneOutsidePiece(const Sentence& failure) {
    const std::vector<Sentence::Piece> runs = failure.pieces();
    return runs.size() == 1 && runs.front().outside;
}

// A sentence this short shows whole on any strip: its tooltip would say it twice.
constexpr qsizetype shortestCut = OutsideText::wordBounds.characters;

} // namespace

QString tip(const Sentence& failure) {
    if (oneOutsidePiece(failure)) {
        return qs(failure.sent());
    }
    const auto [words, pieces] = wordsAndPieces(failure);
    // Each piece a share of what the words leave of a tooltip's characters; many short words wrap into
    // short lines that fill the tooltip's lines first, so the share is then the most whose sentence
    // still fits them. The sentence is cut once, here, and only in its pieces: the tooltip shows it whole.
    const qsizetype room = OutsideText::tipBounds.characters - words;
    const auto shown = [&failure](int share) {
        return OutsideText::shownSentence(failure, {.characters = share, .lines = 1});
    };
    const auto fits = [](const QString& tip) {
        return QString(PlainByDefault::shownTip(tip)).remove(u'\n') == tip;
    };
    int least = OutsideText::leastBounds.characters;
    int most = static_cast<int>(std::max<qsizetype>(least, room / std::max<qsizetype>(pieces, 1)));
    if (QString whole = shown(most); fits(whole) || most == least) {
        return whole;
    }
    // The lines a share takes grow with it: the most that fits lies between the least and the first try.
    while (most - least > 1) {
        const int middle = least + (most - least) / 2;
        (fits(shown(middle)) ? least : most) = middle;
    }
    return shown(least);
}

namespace {

// A sentence long enough to be cut somewhere has its whole words in the tooltip.
void tipAndShow(QLabel& line, const Sentence& failure, Visibility visibility) {
    const qsizetype length = qs(failure.sent()).size();
    line.setToolTip(length > shortestCut ? tip(failure) : QString());
    if (visibility == Visibility::follows) {
        line.setVisible(length > 0);
    }
}

} // namespace

void show(SentenceLabel& line, const Sentence& failure, Visibility visibility) {
    line.setMostLines(bounds.lines);
    line.setSentence(failure);
    tipAndShow(line, failure, visibility);
}

void show(QLabel& line, const Sentence& failure, Visibility visibility) {
    if (auto* sentenceLine = qobject_cast<SentenceLabel*>(&line)) {
        show(*sentenceLine, failure, visibility);
        return;
    }
    // The server's words alone read as a paragraph of theirs.
    if (oneOutsidePiece(failure)) {
        show(line, qs(failure.sent()), visibility);
        return;
    }
    PlainByDefault::setMixedText(line, failure);
    if (auto* wrapping = qobject_cast<WrappingLabel*>(&line)) {
        wrapping->setMostLines(bounds.lines);
    }
    tipAndShow(line, failure, visibility);
}

} // namespace velmorin::FailureLine
