#pragma once
// The compose field's text area: a frameless, transparent text editor that is its own scroll view,
// takes only plain text from the clipboard and drops (in the caret's style, as one undo step), sends
// on Return, and moves focus on Tab. Its characters carry only the three style attributes; how they
// are drawn is derived, never stored.
#include <QTextEdit>

#include <functional>

namespace velmorin {

class MessageTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit MessageTextView(QWidget* parent = nullptr);

    // Called for Return or Enter without Shift, Alt or Ctrl.
    void setOnSubmit(std::function<void()> submit) { onSubmit_ = std::move(submit); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool focusNextPrevChild(bool next) override;

private:
    std::function<void()> onSubmit_;
};

} // namespace velmorin
