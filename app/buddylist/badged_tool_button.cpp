#include "app/buddylist/badged_tool_button.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"

#include <QEvent>
#include <QLabel>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace velmorin {
namespace {

// The badge's trailing edge lies this far past the face's, and its top this far above the face's.
constexpr int pastTrailing = 7;
constexpr int aboveTop = 6;

} // namespace

BadgedToolButton::BadgedToolButton(QWidget* parent) : QToolButton(parent) {}

void BadgedToolButton::setBadge(const QString& text) {
    if (text.isEmpty()) {
        if (badge_ != nullptr) {
            delete badge_;
            badge_ = nullptr;
            updateGeometry();
            update();
        }
        return;
    }
    if (badge_ == nullptr) {
        badge_ = new QLabel(this);
        badge_->setObjectName("adminBadge");
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = badge_->font();
        font.setPixelSize(9);
        font.setBold(true);
        badge_->setFont(font);
        badge_->setContentsMargins(3, 1, 3, 1);
        // White on the theme's red for light grounds, where white reads, in either mode; on a button
        // that can't be used too, where the count still says what waits.
        const auto white = [](const QPalette&) { return QColor(Qt::white); };
        PaletteRules::ink(*badge_, white);
        PaletteRules::role(*badge_, QPalette::Disabled, QPalette::WindowText, white);
        PaletteRules::rounded(*badge_, 6,
                              [](const QPalette&) { return Theme::destructive(QPalette(Qt::white)); });
        badge_->show();
    }
    if (badge_->text() != text) {
        PlainByDefault::setCutText(*badge_, text, OutsideText::Shape::line, OutsideText::wordBounds);
    }
    placeBadge();
    updateGeometry();
    update();
}

QString BadgedToolButton::badge() const {
    return badge_ != nullptr ? badge_->text() : QString();
}

QMargins BadgedToolButton::badgeRoom() const {
    if (badge_ == nullptr) {
        return {};
    }
    const QSize face = QToolButton::sizeHint();
    const QSize badge = badge_->sizeHint();
    const int trailing = pastTrailing;
    const int leading = std::max(0, badge.width() - trailing - face.width());
    const int upAndDown = std::max(aboveTop, badge.height() - aboveTop - face.height());
    return QMargins(leading, upAndDown, trailing, upAndDown);
}

QRect BadgedToolButton::logicalFace() const {
    const QMargins room = badgeRoom();
    return {room.left(), room.top(), width() - room.left() - room.right(),
            height() - room.top() - room.bottom()};
}

QRect BadgedToolButton::faceRect() const {
    // The badge is on the trailing side, which is the left one in a right-to-left layout.
    return QStyle::visualRect(layoutDirection(), rect(), logicalFace());
}

// A tool button asks for its size hint as its least size too: the badge's room counts once.
QSize BadgedToolButton::sizeHint() const {
    const QMargins room = badgeRoom();
    return QToolButton::sizeHint().grownBy(room);
}

void BadgedToolButton::placeBadge() {
    if (badge_ == nullptr) {
        return;
    }
    badge_->resize(badge_->sizeHint());
    const QRect face = logicalFace();
    const QRect corner(face.right() + 1 + pastTrailing - badge_->width(), face.top() - aboveTop,
                       badge_->width(), badge_->height());
    badge_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), corner));
    badge_->raise();
}

void BadgedToolButton::paintEvent(QPaintEvent* event) {
    if (badge_ == nullptr) {
        QToolButton::paintEvent(event);
        return;
    }
    // The face as a button without a badge draws it, in the part of the button left to it.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.rect = faceRect();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void BadgedToolButton::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    placeBadge();
}

void BadgedToolButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        placeBadge();
        updateGeometry();
    }
}

} // namespace velmorin
