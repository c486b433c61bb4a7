#include "app/buddylist/my_header.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/color_math.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/avatar_picker.hpp"
#include "app/buddylist/my_header_rules.hpp"
#include "app/buddylist/word_elision.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

void addShadow(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(0);
    shadow->setOffset(1, 1);
    shadow->setColor(QColor(0, 0, 0, 102));
    widget->setGraphicsEffect(shadow);
}

} // namespace

MyHeader::MyHeader(AvatarPicker::Models models, PerformCommand perform, FactsSource facts, QWidget* parent)
    : QWidget(parent), models_(std::move(models)), perform_(std::move(perform)), facts_(std::move(facts)),
      avatar_(new QToolButton), name_(new SentenceLabel), status_(new QToolButton) {
    setObjectName("myHeader");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(8);
    avatar_->setObjectName("avatarButton");
    avatar_->setAutoRaise(true);
    avatar_->setToolTip(QStringLiteral("Change your emoji"));
    avatar_->setAccessibleName(QStringLiteral("Change your emoji"));
    LeastSize::picture(*avatar_, {36, 36});
    auto* face = new QHBoxLayout(avatar_);
    face->setContentsMargins(0, 0, 0, 0);
    avatarIcon_ = new AvatarIcon(Avatar{});
    avatarIcon_->setObjectName("myAvatar");
    avatarIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(avatarIcon_, 0, Qt::AlignCenter);
    connect(avatar_, &QToolButton::clicked, this, &MyHeader::showAvatarPicker);
    row->addWidget(avatar_);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::Black);
    name_->setFont(nameFont);
    name_->setObjectName("myName");
    column->addWidget(name_);
    status_->setObjectName("statusMenu");
    AppStyle::bare(*status_);
    status_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    status_->setLayoutDirection(Qt::RightToLeft);
    QFont statusFont = font();
    statusFont.setPixelSize(10);
    status_->setFont(statusFont);
    // The chevron in the status line's own ink, as it is drawn.
    status_->setIcon(Symbols::icon("chevron.down", QPalette::WindowText));
    status_->setIconSize(QSize(9, 9));
    connect(status_, &QToolButton::clicked, this, &MyHeader::showStatusMenu);
    // The chevron follows the text; the button itself stays at the leading edge.
    column->addWidget(status_, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    row->addLayout(column, 1);
    applyInk();
    connect(&LookSource::shared(), &LookSource::changed, this, [this] { update(); });
    addShadow(name_);
    addShadow(status_);

    for (auto signal :
         {&Account::screenNameChanged, &Account::accountNumberChanged, &Account::myAvatarChanged,
          &Account::myStatusChanged, &Account::myAwayMessageChanged, &Account::myCustomStatusChanged,
          &Account::myActivityChanged, &Account::myAppActivityChanged, &Account::invisibleChanged,
          &Account::myWarningChanged, &Account::devicesChanged, &Account::myIconChanged}) {
        connect(&models_.account, signal, this, &MyHeader::refresh);
    }
    refresh();
}

void MyHeader::refresh() {
    const MyStatusFacts facts = facts_();
    QFont emoji = font();
    emoji.setPixelSize(26);
    avatarIcon_->setAvatar(Avatar{models_.account.myAvatar(), models_.account.myIconURL(), 32, emoji});
    // Cut at the header's width in the name alone, so that the member's number shows.
    name_->setSentence(MyHeaderRules::nameLine(facts));
    // Most of what the account announces leaves the status line as it was: the button is measured and
    // the window laid out again only when its words change.
    if (QString line = OutsideText::shownSentence(MyHeaderRules::statusLine(facts)); line != statusLine_) {
        statusLine_ = std::move(line);
        fitStatus();
    }
    status_->setToolTip(qs(MyHeaderRules::statusTooltip(facts)));
}

void MyHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitStatus();
    applyInk();
}

// Each line in the ink that reads on the shades of the header's gradient under it, given again as the
// header is laid out.
void MyHeader::applyInk() {
    const auto inkUnder = [this](const QWidget& line) {
        return [this, &line](const QPalette&) {
            const QRect place = line.geometry();
            return Theme::current().headerInk(height(), place.top(), place.bottom(),
                                              Theme::contrastFor(line.font()));
        };
    };
    PaletteRules::ink(*name_, inkUnder(*name_));
    // The chevron is drawn on what is behind the flat button, its window: the header's shade under it,
    // in the line's own ink.
    PaletteRules::ink(*status_, inkUnder(*status_));
    PaletteRules::role(*status_, QPalette::Window, [this](const QPalette&) {
        const Theme& theme = Theme::current();
        const double at = height() > 0 ? status_->geometry().center().y() / static_cast<double>(height()) : 0;
        const QColor top = theme.headerTop();
        const QColor bottom = theme.headerBottom();
        return ColorMath::mix(top, bottom, at);
    });
}

// A button cuts a text too long for it in the middle; the line is cut here instead, at its end,
// between words, as the buddy rows are.
void MyHeader::fitStatus() {
    const QMargins margins = layout()->contentsMargins();
    const int column = width() - margins.left() - margins.right() - avatar_->width() - layout()->spacing();
    const QFontMetrics metrics(status_->font());
    // What the button takes besides its text: the chevron and the room around it.
    status_->setText(QString());
    const int around = status_->sizeHint().width();
    const QString shown = WordElision::elided(statusLine_, std::max(0, column - around), metrics);
    status_->setText(PlainText::command(shown));
    // The line is cut to the header, so the button asks for no more than its chevron: a least width of
    // the words it shows now would hold the window at whatever width it last had.
    status_->setMinimumWidth(around);
}

void MyHeader::showStatusMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("statusMenuItems");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu, MyHeaderRules::statusMenu(facts_()), perform_);
    PopupPlacement::popUp(*menu, *status_);
}

void MyHeader::showAvatarPicker() {
    auto* picker = new AvatarPicker(models_, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    PopupPlacement::showAt(*picker, *avatar_, PopupPlacement::Across::fromLeft);
}

void MyHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::current().header(height()));
}

} // namespace velmorin
