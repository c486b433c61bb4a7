#include "app/widgets/controls/header_strip.hpp"

#include "app/widgets/text/wrapping_label.hpp"

#include "app/appearance/skin_dressing.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "protocol/records/text/readable_color.hpp"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {

namespace {

constexpr int sideMargin = 10;
constexpr int titleLines = 2;

} // namespace

StripLook StripLook::of(const Theme& theme) {
    StripLook look;
    const auto& skin = theme.look().skin;
    const auto surface = skin ? skin->surface(SkinSurfaceKind::strip) : std::nullopt;
    look.plain = !surface;
    look.shadow = look.plain;
    look.ink = theme.stripInk();
    if (surface && surface->ink && ReadableColor::components(*surface->ink)) {
        look.ink = Theme::color(*surface->ink);
    }
    const auto skinFont = skin ? skin->fontFor(SkinFontRole::title, 13) : std::nullopt;
    look.titleFont = skinFont.value_or(TextStyles::font(TextRole::stripTitle));
    return look;
}

HeaderStrip::HeaderStrip(QString title, std::optional<QString> subtitle, QWidget* parent)
    : QWidget(parent), titleLabel_(new WrappingLabel), subtitleLabel_(new WrappingLabel) {
    setObjectName("headerStrip");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sideMargin, 6, sideMargin, 6);
    layout->setSpacing(1);
    titleLabel_->setObjectName("headerStripTitle");
    titleLabel_->setTextFormat(Qt::PlainText);
    // Two lines at most, a word longer than a line broken: a 10,000-character name neither widens the
    // window nor makes the strip taller than its window.
    titleLabel_->setMostLines(titleLines);
    titleLabel_->installEventFilter(this);
    subtitleLabel_->setObjectName("headerStripSubtitle");
    subtitleLabel_->setTextFormat(Qt::PlainText);
    TextStyles::give(*subtitleLabel_, TextRole::stripSubtitle);
    // One line: a long subtitle ends with an ellipsis at the strip's edge and never widens the window.
    subtitleLabel_->setMostLines(1);
    layout->addWidget(titleLabel_);
    layout->addWidget(subtitleLabel_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&LookSource::shared(), &LookSource::changed, this, &HeaderStrip::apply);
    setSubtitle(std::move(subtitle));
    setTitle(title);
    apply();
}

void HeaderStrip::setTitle(Sentence title) {
    // A window refreshed for a change beside its title (a chat's newest line) fits nothing again.
    if (title == title_) {
        return;
    }
    title_ = std::move(title);
    fitTitle();
}

void HeaderStrip::setTitle(const QString& title) {
    setTitle(Sentence::outside(title.toStdString()));
}

QString HeaderStrip::title() const {
    return OutsideText::shownSentence(title_);
}

void HeaderStrip::fitTitle() {
    // One line each: outside text in them can't break or hide the rest (outside_text.hpp). The
    // outside pieces are cut here and only here: a line's worth always fits, and the most of the two
    // lines' room that still shows the whole sentence is found by halving, a few layouts of a short
    // text whatever the name's length.
    const QFontMetrics metrics = titleLabel_->fontMetrics();
    const int width = std::max(1, titleLabel_->contentsRect().width());
    QString shown = OutsideTextItems::fittedSentence(title_, metrics, width);
    int fits = width;
    int over = titleLines * width;
    while (over - fits > std::max(1, metrics.averageCharWidth()) && shown != title()) {
        const int room = (fits + over) / 2;
        QString tried = OutsideTextItems::fittedSentence(title_, metrics, room);
        if (titleLabel_->showsWhole(tried)) {
            fits = room;
            shown = std::move(tried);
        } else {
            over = room;
        }
    }
    if (PlainByDefault::sentText(*titleLabel_).text != shown) {
        PlainByDefault::setShownText(*titleLabel_, shown);
    }
}

void HeaderStrip::setSubtitle(std::optional<QString> subtitle) {
    if (subtitle == subtitle_ && subtitleLabel_->isVisibleTo(this) == subtitle_.has_value()) {
        return;
    }
    subtitle_ = std::move(subtitle);
    // An empty second line still takes its room; only an absent one goes.
    subtitleLabel_->setVisible(subtitle_.has_value());
    PlainByDefault::setShownText(*subtitleLabel_, OutsideText::cutLine(subtitle_.value_or(QString())));
}

void HeaderStrip::keepClearOf(QWidget& trailing) {
    trailing_ = &trailing;
    trailing.installEventFilter(this);
}

bool HeaderStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleLabel_ && event->type() == QEvent::Resize) {
        fitTitle();
    }
    if (watched == trailing_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        QMargins margins = layout()->contentsMargins();
        margins.setRight(std::max(sideMargin, trailing_->isVisible() ? trailing_->width() : 0));
        layout()->setContentsMargins(margins);
    }
    return QWidget::eventFilter(watched, event);
}

void HeaderStrip::apply() {
    look_ = StripLook::of(Theme::current());
    titleLabel_->setFont(look_.titleFont);
    fitTitle();
    for (QLabel* label : {static_cast<QLabel*>(titleLabel_), static_cast<QLabel*>(subtitleLabel_)}) {
        if (look_.shadow) {
            auto* shadow = new QGraphicsDropShadowEffect(label);
            shadow->setBlurRadius(0);
            shadow->setOffset(1, 1);
            shadow->setColor(QColor(0, 0, 0, 102));
            label->setGraphicsEffect(shadow);
        } else {
            SkinDressing::textShadow(*label, SkinSurfaceKind::strip);
        }
    }
    applyInk();
    update();
}

void HeaderStrip::applyInk() {
    for (QLabel* label : {static_cast<QLabel*>(titleLabel_), static_cast<QLabel*>(subtitleLabel_)}) {
        // The ink is chosen from the shades of the header under the label, so it is given again as the
        // strip is laid out; a skin's strip keeps its own ink.
        PaletteRules::role(*label, QPalette::WindowText, [this, label](const QPalette&) {
            if (!look_.plain) {
                return look_.ink;
            }
            const QRect place = label->geometry();
            return Theme::current().headerInk(height(), place.top(), place.bottom(),
                                              Theme::contrastFor(label->font()));
        });
    }
}

void HeaderStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyInk();
}

void HeaderStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = rect();
    // The look may have changed since the strip last applied it: the skin in hand decides.
    const auto& skin = LookSource::shared().look().skin;
    const auto surface = skin ? skin->surface(SkinSurfaceKind::strip) : std::nullopt;
    if (!surface || !skin->paintSurface) {
        painter.fillRect(area, Theme::current().header(area.height()));
        return;
    }
    skin->paintSurface(painter, area, *surface);
}

} // namespace velmorin
