#pragma once
// Text views that copy exactly what was written into them (exact_copy.hpp).
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velmorin {

// A text view that copies its text exactly; outside text is written into it with ExactCopy::insert.
class ExactTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

// A plain text view, for a whole text handed to it, that copies it exactly. Tab moves on to the next
// control, as from every other field of a form: none of these texts holds a tab character.
class ExactPlainTextEdit : public QPlainTextEdit {
public:
    explicit ExactPlainTextEdit(QWidget* parent = nullptr);
    // Replaces the text, each line break kept as it came.
    void setExactText(const QString& text);
    // The whole text as written, each line break as it came; what a member typed breaks lines with "\n".
    QString exactText() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

} // namespace velmorin
