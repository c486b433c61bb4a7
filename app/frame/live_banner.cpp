/*
 * Draws one live alert as a tinted row: a headline, a detail clamped to two lines, a Watch button
 * and a dismiss button. Each alert, the first included, enters through showAlert, which turns it
 * into words with LiveBannerText::of and puts them into widgets made once in the constructor. Both
 * buttons act on alert_, the alert held at the moment of the click, and report to apps_; the
 * banner doesn't hide or delete itself here. One line breaker, LiveBannerText::clamped, serves
 * measuring, painting and the tooltip, so the three agree on where the text is cut.
 */
#include "app/frame/live_banner.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {
namespace {

// A secondary line of text that wraps to the width it is given and stops at two lines, as the title and
// detail of a stream may be long.
class ClampedText : public QWidget {
public:
    ClampedText(QString text, int maxLines) : text_(std::move(text)), maxLines_(maxLines) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The text is painted by hand, so the accessible name is what gives a screen reader the
        // whole of it, cut or not.
        setAccessibleName(text_);
    }

    void setText(QString text) {
        if (text == text_) {
            return;
        }
        text_ = std::move(text);
        setAccessibleName(text_);
        // The new text may fit the same size, with no resize event to follow, so the tooltip is
        // settled here; the layout is asked again because the line count may differ.
        showWholeWhereCut();
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // An empty text still takes one line's height. With two lines at most, a text that would
        // wrap to five is measured as two, the same count paintEvent draws.
        const auto lines = LiveBannerText::clamped(text_, font(), width, maxLines_).size();
        return static_cast<int>(std::max<qsizetype>(lines, 1)) * QFontMetrics(font()).lineSpacing();
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Asks for the text on one line, but no wider than 40 average characters: at 6 pixels
        // each, a text 500 wide asks for 240 and the height it wraps to there.
        const int width = std::min(metrics.horizontalAdvance(text_), 40 * metrics.averageCharWidth());
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).lineSpacing()}; }

protected:
    void resizeEvent(QResizeEvent*) override { showWholeWhereCut(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const int spacing = QFontMetrics(font()).lineSpacing();
        int top = 0;
        for (const QString& line : LiveBannerText::clamped(text_, font(), width(), maxLines_)) {
            painter.drawText(QRect(0, top, width(), spacing),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            top += spacing;
        }
    }

private:
    // Cut to its lines, the whole text is its tooltip.
    void showWholeWhereCut() {
        // Asks for one line more than is shown, since a list clamped to maxLines_ has the same
        // size whether cut or just full: with maxLines_ 2, a text of two lines gives 2 and no
        // tooltip, a longer one gives 3.
        const bool cut = LiveBannerText::clamped(text_, font(), width(), maxLines_ + 1).size() > maxLines_;
        const QString tip = cut ? text_ : QString();
        if (toolTip() != tip) {
            setToolTip(tip);
        }
    }

    QString text_;
    int maxLines_;
};

} // namespace

// Breaks the text line by line and stops at the line that has to stand for all the rest. With
// maxLines 2 and a text of three lines, the first is kept as broken; at the second, lines.size() +
// 1 is 2 and text remains, so everything from its start is elided to the width. A text that fits
// comes back without an ellipsis. maxLines counts from 1: at 0 the test never holds and nothing is
// cut.
QStringList LiveBannerText::clamped(const QString& text, const QFont& font, qreal width, int maxLines) {
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line is filled only by this call, so it has to come before its length is read below.
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines && line.textStart() + line.textLength() < text.size()) {
            // The last line shown takes the rest of the text, cut with an ellipsis.
            lines.append(
                QFontMetricsF(font).elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

LiveBannerText LiveBannerText::of(const LiveAlert& alert) {
    const Activity& activity = alert.activity;
    LiveBannerText text;
    // A sentence label keeps a name's repeated spaces, which markup would fold into one.
    text.headline = activity.source ? Sentence::of("%1 is live on %2", {alert.name, *activity.source})
                                    : Sentence::of("%1 is live", {alert.name});
    text.detail = OutsideText::shownSentence(
        activity.detail ? Sentence::of("%1 \u2014 %2", {activity.title, *activity.detail})
                        : Sentence::of("%1", {activity.title}));
    text.watches = activity.url.has_value();
    return text;
}

// Every alert with the id goes, and an id that isn't there gives back a full copy; the list passed
// in is untouched.
std::vector<LiveAlert> LiveBanner::without(const std::vector<LiveAlert>& alerts, const QUuid& id) {
    std::vector<LiveAlert> kept;
    for (const LiveAlert& alert : alerts) {
        if (alert.id != id) {
            kept.push_back(alert);
        }
    }
    return kept;
}

// apps is kept by reference and must outlive the banner. The child widgets are made without a
// parent and get the banner as theirs through its layout; showAlert runs last because it writes to
// them.
LiveBanner::LiveBanner(Apps& apps, LiveAlert alert, QWidget* parent)
    : QWidget(parent), apps_(apps), headline_(new SentenceLabel), detail_(new ClampedText(QString(), 2)),
      watch_(new QPushButton(QStringLiteral("Watch"))) {
    setObjectName("liveBanner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("\U0001F534")), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    headline_->setObjectName("liveHeadline");
    // The name line is never limited: a long name wraps rather than being cut.
    headline_->setMostLines(SentenceLabel::everyLine);
    TextStyles::give(*headline_, TextRole::callout);
    detail_->setObjectName("liveDetail");
    TextStyles::give(*detail_, TextRole::caption);
    detail_->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(headline_);
    lines->addWidget(detail_);
    row->addLayout(lines, 1);
    row->addSpacing(4);
    watch_->setObjectName("watch");
    TextStyles::give(*watch_, TextRole::caption);
    connect(watch_, &QPushButton::clicked, this, [this] {
        apps_.openApp(alert_.activity.app, alert_.activity.url);
        dismiss();
    });
    row->addWidget(watch_, 0, Qt::AlignTop);
    auto* close = new QToolButton;
    close->setObjectName("dismiss");
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon("xmark", QPalette::WindowText));
    close->setIconSize(QSize(12, 12));
    close->setToolTip(QStringLiteral("Dismiss"));
    close->setAccessibleName(QStringLiteral("Dismiss"));
    connect(close, &QToolButton::clicked, this, &LiveBanner::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    // Hidden explicitly, or Qt would show it along with the banner: for a first alert without a
    // link, showAlert finds it hidden already and makes no call.
    watch_->hide();
    showAlert(std::move(alert));
}

void LiveBanner::showAlert(LiveAlert alert) {
    alert_ = std::move(alert);
    const LiveBannerText text = LiveBannerText::of(alert_);
    headline_->setSentence(text.headline, {0});
    // The cast holds because the constructor makes detail_ a ClampedText and nothing reassigns it;
    // the class is local to this file, so the member is a plain QWidget.
    static_cast<ClampedText*>(detail_)->setText(text.detail);
    // Hidden before the banner is first shown, and shown or hidden later only when it changes: showing a
    // child lays the whole window out at once.
    if (watch_->isHidden() == text.watches) {
        watch_->setVisible(text.watches);
    }
    setAccessibleName(OutsideText::shownSentence(
        alert_.activity.title.empty()
            ? Sentence::of("%1", {alert_.name})
            : Sentence::of("%1 is live: %2", {alert_.name, alert_.activity.title})));
}

void LiveBanner::dismiss() {
    apps_.dismissLiveAlert(alert_.id);
}

void LiveBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A tenth of the red that reads on this ground, over it, made as it is painted.
    painter.fillRect(rect(), PaletteRules::tinted(palette(), Theme::red(palette()), 0.1));
}

} // namespace velmorin
