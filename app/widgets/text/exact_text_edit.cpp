/*
 * Both views hand copying to ExactCopy, and the plain one also writes and reads its whole text
 * through it, so both directions share one set of rules.
 */
#include "app/widgets/text/exact_text_edit.hpp"

#include "app/widgets/text/exact_copy.hpp"

namespace velmorin {

QMimeData* ExactTextEdit::createMimeDataFromSelection() const {
    return ExactCopy::mimeData(textCursor());
}

ExactPlainTextEdit::ExactPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void ExactPlainTextEdit::setExactText(const QString& text) {
    clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    ExactCopy::insert(cursor, text, QTextCharFormat());
    cursor.endEditBlock();
    // Otherwise an undo would take the inserted text out again, as if the member had typed it.
    document()->clearUndoRedoStacks();
    // A kept draft goes on where it ended, as a line field's text does.
    moveCursor(QTextCursor::End);
}

QString ExactPlainTextEdit::exactText() const {
    // A cursor of its own leaves the member's selection and caret alone.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    return ExactCopy::selection(all);
}

QMimeData* ExactPlainTextEdit::createMimeDataFromSelection() const {
    return ExactCopy::mimeData(textCursor());
}

} // namespace velmorin
