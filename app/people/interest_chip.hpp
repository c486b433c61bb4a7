#pragma once
// An interest as a clickable capsule without button chrome: the profile's gold chips and the interests
// sheet's chosen and unchosen ones. The text is plain; a long unbroken interest makes a wide chip,
// which the flow puts on a row of its own, and one past a chip's length or its row's width ends in an
// ellipsis.
#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace velmorin {

struct ChipLook {
    QFont font;
    int horizontalPadding = 8;
    int verticalPadding = 3;
    QColor fill;
    // Its outline; transparent for the style's edge, which stands out from the window in every look.
    QColor stroke = Qt::transparent;
};

class InterestChip : public QAbstractButton {
    Q_OBJECT

public:
    // The look is asked again at every paint, so that it follows the colorway.
    InterestChip(const QString& interest, std::function<ChipLook()> look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Its first characters and an ellipsis: a row narrower than the chip cuts its text.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<ChipLook()> look_;
};

} // namespace velmorin
