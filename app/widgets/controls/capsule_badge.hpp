#pragma once
// A word or two on a tinted capsule after a member's name (the newcomer and classic-client badges):
// 10-pixel semibold text, 5 pixels of room left and right and 1 above and below. The widget and
// the list delegates draw it with the same function.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <limits>

class QPainter;

namespace velmorin {

struct CapsuleBadge {
    QString text;
    QColor ink;
    QColor fill;

    static QFont font();
    QSizeF size() const;
    // Its text as drawn: outside text on a line, cut to a badge's length.
    QString shownText() const;
    // Draws the badge with its top-left corner at `at`, at most `width` wide: a narrower place than the
    // badge cuts its text to the place.
    void paint(QPainter& painter, QPointF at, double width = std::numeric_limits<double>::infinity()) const;
};

// A badge widget whose look is worked out at every paint, so that it follows light and dark without
// being rebuilt: from the look in use, or from the palette the badge is drawn on.
class CapsuleBadgeView : public QWidget {
    Q_OBJECT

public:
    using OnPalette = std::function<CapsuleBadge(const QPalette& palette)>;

    CapsuleBadgeView(std::function<CapsuleBadge()> badge, const QString& help, QWidget* parent = nullptr);
    CapsuleBadgeView(OnPalette badge, const QString& help, QWidget* parent = nullptr);

    // As wide as its text; one that may shrink (QSizePolicy::Maximum, a badge of outside text) as
    // little as its first characters and an ellipsis where there isn't room (a hostile client's name
    // beside a narrow profile's picture).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    CapsuleBadge badge() const { return badge_(palette()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnPalette badge_;
};

} // namespace velmorin
