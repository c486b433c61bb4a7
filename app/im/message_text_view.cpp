#include "app/im/message_text_view.hpp"

#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/text/exact_copy.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace velmorin {

MessageTextView::MessageTextView(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("messageText"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    // One unit above and below the text.
    setViewportMargins(0, 1, 0, 1);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The field around draws the ground. A see-through base rather than a style sheet: a style sheet
    // fixes the palette the view had when it was polished, and its children (the compose field's
    // prompt) would take the application's instead of the field's, the dark look's grey on a skin's
    // white field.
    PaletteRules::role(*this, QPalette::Base, [](const QPalette&) { return QColor(Qt::transparent); });
    setAccessibleName(QStringLiteral("Message"));
}

void MessageTextView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const Qt::KeyboardModifiers held =
            event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
        if (held == Qt::NoModifier && onSubmit_) {
            onSubmit_();
        }
        // Never a line break from the keyboard.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool MessageTextView::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

bool MessageTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void MessageTextView::insertFromMimeData(const QMimeData* source) {
    const QString text = source->text();
    if (text.isEmpty() || isReadOnly()) {
        return;
    }
    QTextCursor cursor = textCursor();
    // The caret's style carries on; whatever styling the source had does not.
    const QTextCharFormat format = currentCharFormat();
    cursor.beginEditBlock();
    cursor.insertText(text, format);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData* MessageTextView::createMimeDataFromSelection() const {
    return ExactCopy::mimeData(textCursor());
}

} // namespace velmorin
