// A line of the app's words reads in the interface's direction whatever name begins it, a member's own
// paragraph in its own, and writing of every script shows as it was written: as laid out and drawn,
// in a row of the log, a label, an alert and a title the window manager draws.
#include "app/im/chat_log_row.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/text_direction.hpp"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

namespace velmorin {
namespace {

const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
const QString ada = QStringLiteral("\u05D0\u05D3\u05D4");

// A row of the log laid out at a log's width.
ChatLogRow laidOut(const ChatLine& line) {
    ChatLogRow row = ChatLogRow::build(line, {}, ChatLogContext{});
    row.document->setTextWidth(600);
    row.document->documentLayout()->documentSize();
    return row;
}

// Where a paragraph's characters [from, to) stand, as its carets show them.
std::pair<qreal, qreal> across(const QTextBlock& block, int from, int to) {
    return testing::extentOf(*block.layout(), from, to);
}

// Seen in the log: a right-to-left name at the start of a row turned it, its ": " and the member's
// punctuation and numbers moved ("?Shall we hop to another channel :שלום"). The row reads in the
// interface's direction, the name first and the ": " after it; what was sent reads in its own direction
// beside them, a right-to-left message from a left-to-right name too, and each of its later lines is a
// paragraph of its own direction.
TEST(TextDirection, ARowReadsInTheInterfacesDirectionWhateverNameBeginsIt) {
    const struct {
        QString from;
        QString text;
        bool rightToLeftText;
    } cases[] = {
        {shalom, QStringLiteral("Shall we hop to another channel?"), false},
        {ada, QStringLiteral("Hi demo!"), false},
        {shalom, QStringLiteral("123 hello?"), false},
        {QStringLiteral("Hedy"), shalom + QStringLiteral(" 123!"), true},
        {shalom, shalom + QStringLiteral("!\n") + ada + QStringLiteral(" 5?\nsecond line"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ChatLogRow row =
            laidOut(ChatLine::now(c.from.toStdString(), c.text.toStdString(), ChatLine::Kind::message));
        std::vector<std::string> faults;
        testing::checkLaidOutRows(QWidget(), *row.document, faults);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        const QTextBlock first = row.document->begin();
        EXPECT_EQ(first.layout()->textOption().textDirection(), Qt::LeftToRight);
        const QString shown = first.text();
        const int colon = static_cast<int>(shown.indexOf(QStringLiteral(": ")));
        ASSERT_GT(colon, 0);
        const auto [nameLeft, nameRight] = across(first, 0, colon);
        const auto [bodyLeft, bodyRight] = across(first, colon + 2, static_cast<int>(shown.size()));
        const qreal afterColon = first.layout()->lineAt(0).cursorToX(colon + 1);
        EXPECT_GE(afterColon, nameRight) << "the \": \" follows the name";
        EXPECT_GE(bodyLeft, afterColon - 1) << "what was sent follows the \": \"";
        // Left to right, the body's first character stands at its left; right to left, at its right: the
        // caret after it (past the ": " and the isolate's start).
        const qreal start = first.layout()->lineAt(0).cursorToX(colon + 4);
        EXPECT_EQ(start > (bodyLeft + bodyRight) / 2, c.rightToLeftText);
        // The sent characters are all there, with no mark: what is added is the isolation around them.
        EXPECT_EQ(QString(row.document->toPlainText()).remove(QChar(0x2068)).remove(QChar(0x2069)),
                  c.from + QStringLiteral(": ") + c.text);
        // Each later line of the message is a paragraph of its own direction.
        const QStringList lines = c.text.split(u'\n');
        QTextBlock block = first.next();
        for (qsizetype at = 1; at < lines.size(); ++at, block = block.next()) {
            ASSERT_TRUE(block.isValid());
            EXPECT_EQ(block.layout()->textOption().textDirection(),
                      lines[at].front().direction() == QChar::DirL ? Qt::LeftToRight : Qt::RightToLeft);
        }
    }
}

// What a label, an alert or a title draws as Qt lays it out, the words of the app around a
// right-to-left name: "🎈 offered you שלום" and "Chat — 1 חדר" were seen.
TEST(TextDirection, LabelsAlertsAndTitlesKeepTheAppsWordsOnTheirSide) {
    const Sentence offer = Sentence::of("%1 offered you %2", {shalom.toStdString(), "\U0001F388"});
    QLabel label;
    PlainByDefault::setMixedText(label, offer);
    QLabel selectable;
    selectable.setTextInteractionFlags(Qt::TextSelectableByMouse);
    PlainByDefault::setMixedText(selectable, offer);
    QMessageBox alert;
    PlainText::setText(alert, offer);
    for (QLabel* shown : {&label, &selectable, alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))}) {
        ASSERT_NE(shown, nullptr);
        shown->resize(400, 40);
        testing::DrawnText drawn(shown->size());
        shown->render(&drawn);
        QRectF name;
        QRectF words;
        for (const testing::DrawnText::Run& run : drawn.runs()) {
            if (run.text.contains(shalom)) {
                name = run.place;
            }
            if (run.text.contains(QStringLiteral("offered"))) {
                words = run.place;
            }
        }
        ASSERT_FALSE(name.isNull() || words.isNull());
        EXPECT_GE(words.left(), name.right() - 1) << shown->text().toStdString();
        // A copy gives what was sent: the mark that sets the direction copies as nothing.
        EXPECT_EQ(PlainByDefault::sentText(*shown).text, shalom + QStringLiteral(" offered you \U0001F388"));
    }
    // The title the window manager draws begins with the interface's mark; the window's own stays.
    QMainWindow window;
    window.setWindowTitle(PlainText::title(Sentence::of("%1 \u2014 Chat", {"\u05D7\u05D3\u05E8 1"})));
    const QString own = window.windowTitle();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowHandle()->title(), QChar(0x200E) + own);
    window.setWindowTitle(QStringLiteral("Chat [*]"));
    window.setWindowModified(true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Chat [*]"));
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("\u200EChat *"));
}

// In a right-to-left interface outside text of any letters is isolated, so that a Latin name or markup's
// "<" and ";" keep their order among the app's words; in a left-to-right one plain text is left as it is.
TEST(TextDirection, InARightToLeftInterfaceEveryOutsidePieceIsIsolated) {
    const QString markup = QStringLiteral("<b>bold</b>&amp;");
    EXPECT_EQ(OutsideText::line(markup), markup);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString shown = OutsideText::line(markup);
    const QString away = OutsideText::line(QStringLiteral("At a conference, back on Monday."));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(shown, QChar(0x2068) + markup + QChar(0x2069));
    EXPECT_TRUE(away.startsWith(QChar(0x2068)) && away.endsWith(QChar(0x2069)));
    EXPECT_EQ(OutsideText::sentSlice(markup, OutsideText::Shape::line, 0, static_cast<int>(shown.size())),
              markup);
}

// What a member wrote, standing as its own paragraph (a profile's words), reads in its own direction;
// the app's words in the interface's.
TEST(TextDirection, AMembersOwnParagraphReadsInItsOwnDirection) {
    EXPECT_EQ(TextDirection::of(shalom + QStringLiteral(" abc"), TextDirection::Words::written),
              Qt::RightToLeft);
    EXPECT_EQ(TextDirection::of(QChar(0x2068) + shalom + QChar(0x2069) + QStringLiteral(" abc"),
                                TextDirection::Words::written),
              Qt::LeftToRight);
    EXPECT_EQ(TextDirection::of(QStringLiteral("123 !"), TextDirection::Words::written), Qt::LeftToRight);
    EXPECT_EQ(TextDirection::of(shalom + QStringLiteral(" abc"), TextDirection::Words::app), Qt::LeftToRight);
    QLabel label;
    PlainByDefault::setOutsideText(label, shalom + QStringLiteral(" abc"), OutsideText::Shape::paragraph,
                                   TextDirection::Words::written);
    label.resize(400, 40);
    testing::DrawnText drawn(label.size());
    label.render(&drawn);
    QRectF hebrew;
    QRectF latin;
    for (const testing::DrawnText::Run& run : drawn.runs()) {
        if (run.text.contains(shalom)) {
            hebrew = run.place;
        } else if (run.text.contains(QStringLiteral("abc"))) {
            latin = run.place;
        }
    }
    ASSERT_FALSE(hebrew.isNull() || latin.isNull());
    EXPECT_LT(latin.right(), hebrew.left() + 1) << "read right to left, its first word stands at the right";
}

// Writing of every script shows as it was written; only what hides or breaks the words around it is a
// mark.
TEST(TextDirection, OrdinaryWritingShowsAsWritten) {
    const QString written[] = {
        QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
        QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
        QStringLiteral("co\u00ADop"),
        QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u061C-5"),
        QStringLiteral("a\u2060b\u200Dc\u200Ed\u200Fe\uFE0F"),
    };
    for (const QString& text : written) {
        SCOPED_TRACE(text.toStdString());
        for (const OutsideText::Shape shape : {OutsideText::Shape::line, OutsideText::Shape::paragraph}) {
            EXPECT_EQ(QString(OutsideText::shown(text, shape)).remove(QChar(0x2068)).remove(QChar(0x2069)),
                      text);
        }
        const ChatLogRow row = laidOut(ChatLine::now("Hedy", text.toStdString(), ChatLine::Kind::message));
        const QString shown = row.document->toPlainText();
        EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), testing::shownMark)) << shown.toStdString();
    }
}

} // namespace
} // namespace velmorin
