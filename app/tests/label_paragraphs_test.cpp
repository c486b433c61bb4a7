// Each paragraph of what a member wrote, shown in a wrapping label, reads in its own direction and
// stands at its own side, as laid out: a profile's About that begins in Persian and goes on in English
// read every line right to left (".(42) items").
#include "app/tests/app_test_support.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace velmorin {
namespace {

// The x of a character's left and right edges as its paragraph's line draws it.
std::pair<qreal, qreal> edgesOf(const QTextLayout& layout, int at) {
    // The position counts from the start of the paragraph's own layout, not of the label's text.
    // In a right-to-left run the cursor before a character stands to its right, so the two x
    // values are sorted.
    const QTextLine line = layout.lineForTextPosition(at);
    const qreal one = line.cursorToX(at);
    const qreal other = line.cursorToX(at + 1);
    return {std::min(one, other), std::max(one, other)};
}

// Format characters, such as direction marks and joiners, and spaces draw no ink, so their edges
// would say nothing about where the words begin or end.
bool visible(QChar character) {
    return character.category() != QChar::Other_Format && !character.isSpace();
}

// The directions hold one entry for each paragraph of the text, empty lines included.
struct Case {
    const char* name;
    QString text;
    std::vector<Qt::LayoutDirection> directions;
};

TEST(LabelParagraphs, EachParagraphOfWrittenTextReadsAndStandsInItsOwnDirection) {
    // Leading brackets and digits carry no direction of their own: "(42) items." reads left to
    // right because of its first letter. An empty line has no letter at all, so it is expected to
    // follow the application's direction.
    const Case cases[] = {
        {"Persian, then English, then digits and punctuation",
         QStringLiteral(
             "\u0633\u0644\u0627\u0645! \u0645\u0646 \u0645\u0631\u064A\u0645 \u0647\u0633\u062A\u0645.\n"
             "Hello there, ok?\n(42) items."),
         {Qt::RightToLeft, Qt::LeftToRight, Qt::LeftToRight}},
        {"English, then Hebrew ending in digits",
         QStringLiteral("Hi all, see you.\n\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 123!"),
         {Qt::LeftToRight, Qt::RightToLeft}},
        {"Arabic, an empty line, English, Arabic",
         QStringLiteral("\u0645\u0631\u062D\u0628\u0627 (1).\n\nok.\n\u0634\u0643\u0631\u0627!"),
         {Qt::RightToLeft, QGuiApplication::layoutDirection(), Qt::LeftToRight, Qt::RightToLeft}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QWidget window;
        auto* label = new WrappingLabel(QString(), &window);
        PlainByDefault::setOutsideText(*label, test.text, OutsideText::Shape::paragraph,
                                       TextDirection::Words::written);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The height is asked for at the same 400 the label is given, so that the paragraphs have
        // room to show.
        label->resize(400, label->heightForWidth(400));
        window.resize(420, label->height() + 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const TextParagraphs lines = label->shownLines();
        const auto& shown = lines.shown();
        // Stops here on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(shown.size(), test.directions.size());
        // The contents rectangle still includes the label's margin, so it is taken off both sides
        // to get the width the lines are laid in.
        const qreal width = label->contentsRect().width() - 2 * label->margin();
        // Starts below zero so that a first paragraph at top 0 passes the strict comparison.
        qreal below = -1;
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const TextParagraphs::Paragraph& paragraph = shown[index];
            SCOPED_TRACE(index);
            EXPECT_EQ(paragraph.layout->textOption().textDirection(), test.directions[index]);
            EXPECT_GT(paragraph.top, below) << "each paragraph below the one before";
            below = paragraph.top;
            const QString words = label->text().mid(paragraph.start, paragraph.length);
            // Finds the first and last characters with ink. For "ok." these are 0 and 2.
            int first = 0;
            while (first < words.size() && !visible(words.at(first))) {
                ++first;
            }
            int last = static_cast<int>(words.size()) - 1;
            while (last >= 0 && !visible(words.at(last))) {
                --last;
            }
            // An empty paragraph gives first 0 and last -1: its direction and place are already
            // checked, and it has no edges to measure.
            if (first > last) {
                continue;
            }
            const auto [firstLeft, firstRight] = edgesOf(*paragraph.layout, first);
            const auto [lastLeft, lastRight] = edgesOf(*paragraph.layout, last);
            // The last character tells the directions apart: the full stop of "(42) items."
            // belongs right of the bracket, and would jump to the left end if the line read right
            // to left.
            if (test.directions[index] == Qt::LeftToRight) {
                EXPECT_NEAR(firstLeft, 0, 1) << "begins at the left edge";
                EXPECT_GE(lastLeft, firstRight) << "its last character at its right end";
            } else {
                // The x values run from the left of the layout, so a right-to-left line begins at
                // the full width. In the Hebrew line the "!" after 123 stands at the far left.
                EXPECT_NEAR(firstRight, width, 1) << "begins at the right edge";
                EXPECT_LE(lastRight, firstLeft) << "its last character at its left end";
            }
        }

        // Cleared so that text copied in an earlier case can't satisfy the comparison, which wants
        // exactly what was written, line breaks included.
        QGuiApplication::clipboard()->clear();
        label->selectAll();
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), test.text);
    }
}

TEST(LabelParagraphs, MostLinesCountAcrossParagraphsAndTheLastShownEndsInAnEllipsis) {
    QWidget window;
    auto* label = new WrappingLabel(QString(), &window);
    // Four paragraphs of one short line each, so the limit of two falls after the Hebrew one and
    // the ellipsis lands on a right-to-left line.
    const QString text = QStringLiteral("one\n\u05E9\u05DC\u05D5\u05DD\nthree\nfour");
    PlainByDefault::setOutsideText(*label, text, OutsideText::Shape::paragraph,
                                   TextDirection::Words::written);
    label->resize(300, 100);
    const int line = label->fontMetrics().lineSpacing();
    const int whole = label->heightForWidth(300);
    EXPECT_GE(whole, 4 * line - 2);
    label->setMostLines(2);
    EXPECT_LE(label->heightForWidth(300), 2 * line + 2);
    const TextParagraphs lines = label->shownLines();
    EXPECT_TRUE(lines.cut());
    // Must hold before back() is called, which needs a list that isn't empty.
    ASSERT_EQ(lines.shown().size(), 2U);
    EXPECT_TRUE(TextLines::cut(*lines.shown().back().layout))
        << "the second paragraph's line carries the ellipsis";
    // The question is about the text passed in, under the limit of two lines: four lines don't
    // fit, two do.
    EXPECT_FALSE(label->showsWhole(text));
    EXPECT_TRUE(label->showsWhole(QStringLiteral("one\ntwo")));
}

// A short text laid at the width the label asks for stays on one line: the hint comes from the lines the
// label draws, which a joined script in a large bold face may need a pixel more of than QLabel measures.
TEST(LabelParagraphs, AShortTextStaysOnOneLineAtTheWidthItAsksFor) {
    for (const QString& name : {QStringLiteral("مرحبا"), QStringLiteral("שלום"),
                                QStringLiteral("می‌خواهم"), QStringLiteral("Grace Hopper")}) {
        for (const double scale : {1.0, 1.4, 2.0}) {
            // A new label each time, so each scale multiplies the default size and not the one
            // before.
            WrappingLabel label;
            QFont face = label.font();
            face.setPointSizeF(face.pointSizeF() * scale);
            face.setBold(true);
            label.setFont(face);
            PlainByDefault::setOutsideText(label, name, OutsideText::Shape::line);
            const int width = label.sizeHint().width();
            // Two lines would take about twice the line spacing, so anything less means the text
            // didn't wrap.
            EXPECT_LT(label.heightForWidth(width), 2 * label.fontMetrics().lineSpacing())
                << name.toStdString() << " at " << scale;
        }
    }
}

} // namespace
} // namespace velmorin
