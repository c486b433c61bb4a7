#pragma once
// A switch whose words wrap onto further lines in a narrow column instead of widening it: a check box
// beside a wrapping label, which toggles the box when clicked as the box's own text would. The box
// carries the words as its accessible name and takes the focus and the keys.
#include <QWidget>

class QCheckBox;
class QLabel;

namespace velmorin {

class WrappingCheckBox : public QWidget {
    Q_OBJECT

public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    QCheckBox& box() const { return *box_; }
    QLabel& label() const { return *label_; }
    // Once laid out, as tall as the words at the width given: a form sized to its hint then has no
    // gaps between its rows.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCheckBox* box_;
    QLabel* label_;
};

} // namespace velmorin
