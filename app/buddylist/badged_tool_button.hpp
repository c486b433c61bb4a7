#pragma once
// A toolbar button with a count on its top-trailing corner (the admin button's work waiting). The badge
// hangs past the corner of the button's face, and the button is as large as its face and the badge
// together: the badge is drawn inside what it belongs to, whole, whatever its digits and the face, and
// the button's size follows the badge as it comes, grows and goes. Clicks on the badge are the button's.
#include <QToolButton>

class QLabel;

namespace velmorin {

class BadgedToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit BadgedToolButton(QWidget* parent = nullptr);

    // The badge's text; an empty one takes the badge away.
    void setBadge(const QString& text);
    QString badge() const;
    // Where the face is drawn inside the button.
    QRect faceRect() const;

    // How far the badge reaches past the face on each side; none without a badge. The face keeps the
    // middle of the button up and down, so that it stays in line with its neighbours in a row.
    QMargins badgeRoom() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The face's place as in a left-to-right layout.
    QRect logicalFace() const;
    void placeBadge();

    QLabel* badge_ = nullptr;
};

} // namespace velmorin
