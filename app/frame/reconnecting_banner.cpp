#include "app/frame/reconnecting_banner.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

QString ReconnectingBanner::title(const std::optional<std::string>& reason) {
    return reason ? qs(*reason) : qs(reconnectingText);
}

QString ReconnectingBanner::detail(const std::optional<std::chrono::milliseconds>& untilNextAttempt) {
    if (!untilNextAttempt) {
        return qs(reconnectingText);
    }
    const qint64 milliseconds = untilNextAttempt->count();
    if (milliseconds <= 0) {
        return qs(reconnectingText);
    }
    const qint64 seconds = (milliseconds + 999) / 1000;
    return QStringLiteral("Trying again in ") + QString::number(seconds) + QStringLiteral("s");
}

ReconnectingBanner::ReconnectingBanner(const ConnectionStatus& connection, SessionControls& controls,
                                       QWidget* parent)
    : QWidget(parent), connection_(connection), controls_(controls), title_(new QLabel), detail_(new QLabel) {
    setObjectName("reconnectingBanner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new BusySpinner(14), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    title_->setObjectName("reconnectTitle");
    // Given as a role, so that a new look's face reaches it.
    TextStyles::give(*title_, TextRole::caption, [](QFont& font) { font.setBold(true); });
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    detail_->setObjectName("reconnectDetail");
    TextStyles::give(*detail_, TextRole::caption2);
    detail_->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(title_);
    lines->addWidget(detail_);
    row->addLayout(lines, 1);
    // A link's words as a flat button: a rich text's link takes the desktop's link colour when it is laid
    // out, which a skin's light paper under a dark desktop doesn't read on; a button's words are taken
    // from its palette as it paints.
    auto* signOff = new QPushButton(QStringLiteral("Sign Off"));
    signOff->setObjectName("reconnectSignOff");
    signOff->setFlat(true);
    PaletteRules::linkText(*signOff);
    TextStyles::give(*signOff, TextRole::caption);
    signOff->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    signOff->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The link's colour on the banner's own ground, in place of the window's.
    PaletteRules::role(*signOff, QPalette::ButtonText, [](const QPalette& around) {
        return ColorMath::readableOn(PaletteRules::color(PaletteRules::Ink::link, around), ground(around));
    });
    connect(signOff, &QPushButton::clicked, this, [this] { controls_.signOff(); });
    row->addWidget(signOff, 0, Qt::AlignTop);
    // As tall as its wrapped title needs at the width it is given: a fixed height, taken at its widest,
    // would cut the words at the window's narrowest.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    connect(&connection_, &ConnectionStatus::reconnectReasonChanged, this, &ReconnectingBanner::refresh);
    connect(&connection_, &ConnectionStatus::nextReconnectAtChanged, this, &ReconnectingBanner::refresh);
    // Counted down each second the banner is shown.
    ScreenClock::follow(*this, ScreenClock::Cadence::second, [this] { refresh(); });
    refresh();
}

void ReconnectingBanner::refresh() {
    // The server's reason, cut to a paragraph's length: a 10,000-character one takes a few lines.
    PlainByDefault::setShownText(*title_, OutsideText::cutParagraph(title(connection_.reconnectReason())));
    // Read on the session's timers, the clock the attempt waits on.
    detail_->setText(detail(connection_.reconnectIn()));
}

QColor ReconnectingBanner::ground(const QPalette& palette) {
    // Fainter on a dark window, where the gold would lighten the ground under light text.
    const double amount = palette.color(QPalette::Window).lightness() < 128 ? 0.07 : 0.18;
    return PaletteRules::tinted(palette, Theme::current().gold(), amount);
}

void ReconnectingBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ground(palette()));
}

} // namespace velmorin
