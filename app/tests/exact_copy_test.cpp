// What a member copies from a text view or a selectable label is what was sent, character for
// character: no-break spaces, line and paragraph separators, zero-width characters, combining marks
// and right-to-left text included.
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/exact_text_edit.hpp"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Characters that Qt's plain text changes or uses for itself. QTextDocument::toPlainText() turns
// U+00A0 into a space and U+2028 and U+2029 into line feeds, and U+FFFC is what a document stores
// in place of a picture, though here it is text that must survive. The breaks mix \n, \r\n, a lone
// \r and U+2029, so each has to come back as the kind it was.
const QString texts[] = {
    QStringLiteral("a\u00A0b\u2028c"),
    testing::exactCharacters,
    QStringLiteral("zero\u200Bwidth\u200B"),
    QStringLiteral("one\ntwo\u2029three\r\nfour\rfive"),
    QStringLiteral("\n\n\u2029ends with a break\n"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD e\u0301 \U0001F44B\U0001F3FD \uFFFC"),
};

TEST(ExactCopy, WhatIsWrittenComesBackWholeAndInParts) {
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QTextDocument document;
        QTextCursor cursor(&document);
        ExactCopy::insert(cursor, QStringLiteral("Grace: "), QTextCharFormat());
        // A second insert on the same line, so the text starts partway into a block as it does
        // after a sender's name.
        ExactCopy::insert(cursor, text, QTextCharFormat());
        const QString written = QStringLiteral("Grace: ") + text;
        cursor.select(QTextCursor::Document);
        EXPECT_EQ(ExactCopy::selection(cursor), written);
        // characterCount() includes the document's closing block separator, so the last cursor
        // position is one less: an empty document counts 1 and ends at 0.
        EXPECT_EQ(ExactCopy::slice(written, 0, document.characterCount() - 1), written);
        // Every part from a position to the end and from the start to a position, as a drag selects it.
        const int end = document.characterCount() - 1;
        // Both ends are included, so one half is empty at 0 and at end. At every split the halves
        // must join up to the whole: a break next to the split belongs to exactly one of them,
        // neither lost nor doubled.
        for (int position = 0; position <= end; ++position) {
            cursor.setPosition(position);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            const QString tail = ExactCopy::selection(cursor);
            cursor.setPosition(0);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            EXPECT_EQ(ExactCopy::selection(cursor) + tail, written) << "split at " << position;
            EXPECT_EQ(ExactCopy::slice(written, 0, position) + ExactCopy::slice(written, position, end),
                      written);
        }
    }
}

TEST(ExactCopy, APictureTheViewDrewIsLeftOutAndALineBreakItMadeIsALineFeed) {
    QTextDocument document;
    QTextCursor cursor(&document);
    ExactCopy::insert(cursor, QStringLiteral("a\u00A0b"), QTextCharFormat());
    // Made by Qt directly and not through ExactCopy, so there is no original break to give back
    // and it copies as \n.
    cursor.insertBlock();
    QTextImageFormat picture;
    picture.setName(QStringLiteral("symbol:clock"));
    // Takes up one character in the document but adds nothing to the copy, so " Saved." follows
    // straight after the line feed.
    cursor.insertImage(picture);
    ExactCopy::insert(cursor, QStringLiteral(" Saved."), QTextCharFormat());
    cursor.select(QTextCursor::Document);
    EXPECT_EQ(ExactCopy::selection(cursor), QStringLiteral("a\u00A0b\n Saved."));
}

class ExactCopyViews : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        // The layout makes both widgets children of window, which then deletes them; the raw
        // pointers below own nothing after this.
        layout->addWidget(view);
        layout->addWidget(label);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString copiedWith(QWidget& keys) {
        // Emptied first, so a copy that does nothing can't pass on text left from an earlier
        // round.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&keys, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }

    QWidget window;
    ExactPlainTextEdit* view = new ExactPlainTextEdit;
    QLabel* label = new QLabel;
};

TEST_F(ExactCopyViews, ATextViewCopiesAndGivesBackItsTextExactly) {
    view->setReadOnly(true);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        view->setExactText(text);
        EXPECT_EQ(view->exactText(), text);
        QTest::keyClick(view->viewport(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(copiedWith(*view->viewport()), text);
    }
}

// A label of any window that lets the member select its text: Qt's own copy would change it.
TEST_F(ExactCopyViews, ASelectableLabelCopiesExactlyWithTheKeyboardAndItsMenu) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        label->setText(text);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
        // The label counts \r\n as one position, so the selection's length is measured without the
        // \r. The fourth text has 24 characters and 23 positions; its lone \r still counts. The
        // copy must bring the \r back all the same.
        const QString withoutCarriageReturns =
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        label->setSelection(0, static_cast<int>(withoutCarriageReturns.size()));
        EXPECT_EQ(copiedWith(*label), text);

        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        // sendEvent() returns after the label has handled the event, so the menu can be looked up
        // straight away.
        QApplication::sendEvent(label, &event);
        auto* menu = label->findChild<QMenu*>(QStringLiteral("labelMenu"));
        ASSERT_NE(menu, nullptr);
        // The keyboard copy above left the same text here; without clearing it, a menu action that
        // did nothing would pass.
        QGuiApplication::clipboard()->clear();
        menu->findChild<QAction*>(QStringLiteral("copy"))->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        // Otherwise the next round's findChild() could return this menu instead of the new one.
        delete menu;
    }
}

} // namespace
} // namespace velmorin
