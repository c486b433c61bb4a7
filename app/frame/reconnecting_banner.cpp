#include "app/frame/reconnecting_banner.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/busy_spinner.hpp"
#include "app/widgets/plain_by_default.hpp"
#include "app/widgets/rich_text_ink.hpp"
#include "app/widgets/sheet_look.hpp"
#include "app/widgets/text_styles.hpp"
#include "clientkit/session/chat_client.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace velmorin {

QString ReconnectingBanner::title(const std::optional<std::string>& reason) {
    return reason ? QString::fromStdString(*reason) : QString::fromUtf8(reconnectingText);
}

QString ReconnectingBanner::detail(const std::optional<QDateTime>& nextAttempt, const QDateTime& now) {
    if (!nextAttempt) {
        return QString::fromUtf8(reconnectingText);
    }
    const qint64 milliseconds = now.msecsTo(*nextAttempt);
    if (milliseconds <= 0) {
        return QString::fromUtf8(reconnectingText);
    }
    const qint64 seconds = (milliseconds + 999) / 1000;
    return QStringLiteral("Trying again in ") + QString::number(seconds) + QStringLiteral("s");
}

ReconnectingBanner::ReconnectingBanner(ChatClient& client, QWidget* parent)
    : QWidget(parent), client_(client), title_(new QLabel), detail_(new QLabel), tick_(new QTimer(this)) {
    setObjectName("reconnectingBanner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new BusySpinner(14), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QFont titleFont = TextStyles::font(TextRole::caption);
    titleFont.setBold(true);
    title_->setObjectName("reconnectTitle");
    title_->setFont(titleFont);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    detail_->setObjectName("reconnectDetail");
    TextStyles::give(*detail_, TextRole::caption2);
    SheetLook::makeSecondary(*detail_);
    lines->addWidget(title_);
    lines->addWidget(detail_);
    row->addLayout(lines, 1);
    auto* signOff = new QLabel(QStringLiteral("<a href=\"#\">Sign Off</a>"));
    signOff->setObjectName("reconnectSignOff");
    PlainByDefault::allowRichText(*signOff);
    RichTextInk::follow(*signOff);
    TextStyles::give(*signOff, TextRole::caption);
    connect(signOff, &QLabel::linkActivated, this, [this] { client_.signOff(); });
    row->addWidget(signOff, 0, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(&client_, &ChatClient::reconnectReasonChanged, this, &ReconnectingBanner::refresh);
    connect(&client_, &ChatClient::nextReconnectAtChanged, this, &ReconnectingBanner::refresh);
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &ReconnectingBanner::refresh);
    tick_->start();
    refresh();
}

void ReconnectingBanner::refresh() {
    // The server's reason, cut to a paragraph's length: a 10,000-character one takes a few lines.
    title_->setText(OutsideText::cutParagraph(title(client_.reconnectReason())));
    detail_->setText(detail(client_.nextReconnectAt(), QDateTime::currentDateTimeUtc()));
}

void ReconnectingBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor gold = Theme::current().gold();
    // Fainter on a dark window, where the gold would lighten the ground under light text.
    gold.setAlphaF(palette().color(QPalette::Window).lightness() < 128 ? 0.07F : 0.18F);
    painter.fillRect(rect(), gold);
}

} // namespace velmorin
