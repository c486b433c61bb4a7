#include "app/frame/live_banner.hpp"

#include "app/widgets/symbols.hpp"
#include "app/widgets/text_styles.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {

LiveBannerText LiveBannerText::of(const LiveAlert& alert) {
    const Activity& activity = alert.activity;
    LiveBannerText text;
    text.headline = QStringLiteral("<b>") + QString::fromStdString(alert.name).toHtmlEscaped() +
                    QStringLiteral("</b> is live");
    if (activity.source) {
        text.headline += QStringLiteral(" on ") + QString::fromStdString(*activity.source).toHtmlEscaped();
    }
    text.detail = QString::fromStdString(activity.title);
    if (activity.detail) {
        text.detail += QStringLiteral(" \u2014 ") + QString::fromStdString(*activity.detail);
    }
    text.watches = activity.url.has_value();
    return text;
}

std::vector<LiveAlert> LiveBanner::without(const std::vector<LiveAlert>& alerts, const QUuid& id) {
    std::vector<LiveAlert> kept;
    for (const LiveAlert& alert : alerts) {
        if (alert.id != id) {
            kept.push_back(alert);
        }
    }
    return kept;
}

LiveBanner::LiveBanner(Apps& apps, LiveAlert alert, QWidget* parent)
    : QWidget(parent), apps_(apps), alert_(std::move(alert)) {
    setObjectName("liveBanner");
    const LiveBannerText text = LiveBannerText::of(alert_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("\U0001F534")), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* headline = new QLabel(text.headline);
    headline->setObjectName("liveHeadline");
    headline->setTextFormat(Qt::RichText);
    headline->setWordWrap(true);
    headline->setFont(TextStyles::font(TextRole::callout));
    auto* detail = new QLabel(text.detail);
    detail->setObjectName("liveDetail");
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    detail->setFont(TextStyles::font(TextRole::caption));
    detail->setEnabled(false);
    // At most two lines of title and detail.
    detail->setMaximumHeight(QFontMetrics(detail->font()).lineSpacing() * 2 + 2);
    lines->addWidget(headline);
    lines->addWidget(detail);
    row->addLayout(lines, 1);
    row->addSpacing(4);
    if (text.watches) {
        auto* watch = new QPushButton(QStringLiteral("Watch"));
        watch->setObjectName("watch");
        watch->setFont(TextStyles::font(TextRole::caption));
        connect(watch, &QPushButton::clicked, this, [this] {
            apps_.openApp(alert_.activity.app, alert_.activity.url);
            dismiss();
        });
        row->addWidget(watch, 0, Qt::AlignTop);
    }
    auto* close = new QToolButton;
    close->setObjectName("dismiss");
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon("xmark", palette().color(QPalette::WindowText)));
    close->setIconSize(QSize(10, 10));
    close->setToolTip(QStringLiteral("Dismiss"));
    close->setAccessibleName(QStringLiteral("Dismiss"));
    connect(close, &QToolButton::clicked, this, &LiveBanner::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    setAccessibleName(alert_.activity.title.empty() ? QString::fromStdString(alert_.name)
                                                    : QString::fromStdString(alert_.name + " is live: " + alert_.activity.title));
}

void LiveBanner::dismiss() { apps_.dismissLiveAlert(alert_.id); }

void LiveBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(rect(), QColor(255, 0, 0, 26));
}

} // namespace velmorin
