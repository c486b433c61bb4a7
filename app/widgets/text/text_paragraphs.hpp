#pragma once
// Plain text of several paragraphs laid out in lines of a width, one QTextLayout for each paragraph.
// A QTextLayout has one base direction, and the bidi algorithm reads a line separator as a space, not as
// the end of a paragraph: a text laid out whole reads every paragraph in its first one's direction. Here
// each paragraph (up to a line feed or a paragraph separator) takes its own, as TextDirection::of says
// for its words, and is aligned by it; a text of one paragraph is laid out exactly as TextLines lays
// out one layout. Positions are positions in the whole text, break characters included.
#include "app/widgets/text/text_direction.hpp"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace velmorin {

class TextParagraphs {
public:
    struct Setup {
        QFont font;
        Qt::Alignment alignment = Qt::AlignLeft;
        QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
        TextDirection::Words words = TextDirection::Words::written;
    };
    TextParagraphs(const QString& text, const Setup& setup);

    // Lays the paragraphs out in lines as wide as the width, at most `mostLines` of them in all (the
    // last shown ending in TextLines' ellipsis where the text goes on), and gives back their height.
    int layOut(int width, int mostLines);
    // Whether the lines stopped before the end of the text.
    bool cut() const;
    // The widest line's natural width.
    qreal widest() const;
    // Draws the lines from `at`, the text from `from` to `to` in the selection's format.
    void draw(QPainter& painter, const QPointF& at, int from, int to, const QTextCharFormat& selected) const;
    // Where a point, from the lines' top left, falls in the text.
    int positionAt(const QPointF& point) const;
    int nextCursorPosition(int position) const;
    int previousCursorPosition(int position) const;

    struct Paragraph {
        int start = 0;
        int length = 0;
        qreal top = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::unique_ptr<QTextLayout> layout;
    };
    // The paragraphs laid out, in order (for a test to read where their glyphs stand).
    const std::vector<Paragraph>& shown() const { return shown_; }

private:
    QString text_;
    Setup setup_;
    std::vector<Paragraph> shown_;
    bool cut_ = false;
};

} // namespace velmorin
