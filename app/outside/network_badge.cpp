#include "app/outside/network_badge.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmorin {

namespace {
constexpr int padX = 4;
constexpr int padY = 1;
// A host as long as a line is cut short in the capsule; the tooltip names it whole.
constexpr int widest = 100;
} // namespace

NetworkBadge::NetworkBadge(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    setObjectName(QStringLiteral("networkBadge"));
    // The name is the account's host as the member typed it: a plain tooltip, never markup.
    setToolTip(OutsideText::shownSentence(NetworkBarRules::badgeTooltip(name.toStdString())));
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The capsule is sized for its name in the look's font: a skin's face is measured anew.
    connect(&LookSource::shared(), &LookSource::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QColor NetworkBadge::fill() {
    return QColor::fromRgbF(0.95F, 0.7F, 0.1F);
}

// White reads at under 2:1 on the amber; a dark amber reads at over 7:1, in every look, as the
// capsule is the same in each.
QColor NetworkBadge::ink() {
    return {0x3a, 0x26, 0x00};
}

QFont NetworkBadge::font() {
    // The second caption's face of the look (a skin's own) at nine tenths of its size, bold. Every
    // property is its own, so the painter draws the font measured here whatever the widget's font is.
    QFont font = TextStyles::scaled(TextStyles::font(TextRole::caption2), 0.9);
    font.setBold(true);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

// Measured as drawn: the shown form of the name, to the fraction of a pixel, in the font it is drawn in.
QSize NetworkBadge::sizeFor(const QString& name) {
    const QFontMetricsF metrics(font());
    const int text = static_cast<int>(std::ceil(metrics.horizontalAdvance(OutsideText::line(name))));
    return {std::min(text + 2 * padX, widest), static_cast<int>(std::ceil(metrics.height())) + 2 * padY};
}

QString NetworkBadge::shownName(const QString& name) {
    return QFontMetricsF(font()).elidedText(OutsideText::line(name), Qt::ElideMiddle,
                                            sizeFor(name).width() - 2 * padX);
}

QSize NetworkBadge::sizeHint() const {
    return sizeFor(name_);
}

int NetworkBadge::paint(QPainter& painter, const QString& name, int left, int centreY) {
    const QSize size = sizeFor(name);
    const QRectF box(left, centreY - size.height() / 2.0, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(ink());
    painter.setFont(font());
    const QString shown = shownName(name);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
    return size.width();
}

void NetworkBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, name_, 0, height() / 2);
}

ConnectionLight::ConnectionLight(Look look, QWidget* parent) : QWidget(parent), look_(look) {
    setObjectName(QStringLiteral("connectionLight"));
    setFixedSize(8, 8);
    setLook(look);
}

void ConnectionLight::setLook(Look look) {
    look_ = look;
    const bool wanted = look == Look::connecting;
    if (wanted && pulse_ == nullptr) {
        // From full to faint and back, eased, for as long as the light is connecting.
        pulse_ = new QVariantAnimation(this);
        pulse_->setStartValue(1.0);
        pulse_->setKeyValueAt(0.5, 0.3);
        pulse_->setEndValue(1.0);
        pulse_->setDuration(1200);
        pulse_->setEasingCurve(QEasingCurve::InOutQuad);
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
        pulse_->start();
    } else if (!wanted && pulse_ != nullptr) {
        delete pulse_;
        pulse_ = nullptr;
        opacity_ = 1.0;
    }
    update();
}

namespace {

// The least opacity at which `color` laid over `ground` still reads as a symbol (3:1) there, with a
// tenth to spare for the tint a bar's material or a faded list lays over the ground.
double faintestReading(const QColor& color, const QColor& ground) {
    const auto over = [&](double opacity) { return ColorMath::mix(ground, color, opacity); };
    double faint = 0;
    double full = 1;
    for (int step = 0; step < 10; ++step) {
        const double middle = (faint + full) / 2;
        (ColorMath::contrast(over(middle), ground) >= Theme::symbolContrast * 1.1 ? full : faint) = middle;
    }
    return full;
}

} // namespace

void ConnectionLight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 8, 8);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    // On the window the light stands on (the buddy list's footer, an account's block), which a skin's
    // window surface shows through.
    const QColor ground = skinGround(SkinSurfaceKind::window).value_or(palette().color(QPalette::Window));
    QColor color;
    switch (look_) {
    case Look::online:
        color = Theme::presence(Theme::Presence::online, palette(), ground);
        break;
    case Look::away:
        color = Theme::presence(Theme::Presence::away, palette(), ground);
        break;
    case Look::connecting:
        color = Theme::presence(Theme::Presence::connecting, palette(), ground);
        break;
    case Look::failed:
        color = Theme::presence(Theme::Presence::failed, palette(), ground);
        break;
    case Look::offline:
        color = secondary;
        color.setAlphaF(0.5F);
        break;
    case Look::invisible:
        painter.setPen(QPen(secondary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        return;
    }
    // A pulse fades the light no further than it still reads on its ground; an offline light is faint
    // on purpose.
    painter.setOpacity(look_ == Look::offline ? opacity_
                                              : std::max(opacity_, faintestReading(color, ground)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(circle);
}

} // namespace velmorin
