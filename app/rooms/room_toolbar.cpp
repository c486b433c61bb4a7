/*
 * Lays out a strip of two labelled symbols and five buttons, and redraws it from the last room it
 * was given. showRoom() is the one way in: it stores the room, asks RoomToolbarRules what to show,
 * and sets the labels, switches and visibility to match. Presses go out through the callbacks in
 * actions_, and the switches are set with their signals blocked, so only a change made on the
 * button itself reaches a callback. A new font or palette replays showRoom() with the stored room
 * and the switches' present states, but not before a first room has been shown.
 */
#include "app/rooms/room_toolbar.hpp"

#include "app/rooms/room_sheets.hpp"
#include "app/rooms/room_toolbar_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/own_words.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velmorin {
namespace {

// The key under which button() stores a symbol's name and changeEvent() reads it back; both must
// use the same one.
const char* const symbolProperty = "roomToolbarSymbol";

QToolButton* button(const QString& objectName, SheetLook::OwnWords title, const char* symbol,
                    QWidget* parent) {
    auto* made = new QToolButton(parent);
    made->setObjectName(objectName);
    made->setText(title.text());
    made->setAutoRaise(true);
    made->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Kept by name, so the symbol is drawn again in the new ink when the palette changes.
    made->setProperty(symbolProperty, QString::fromLatin1(symbol));
    made->setIcon(Symbols::icon(symbol, QPalette::ButtonText));
    TextStyles::give(*made, TextRole::caption);
    return made;
}

} // namespace

RoomToolbar::RoomToolbar(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("roomToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(10);
    // Gives the icons and texts the same muted look. Plain text matters because owner and room
    // names come from outside and must not be read as markup.
    const auto label = [&](QLabel* made, const QString& name) {
        made->setObjectName(name);
        // In the look's caption face, given again with each new look (a skin's face).
        TextStyles::give(*made, TextRole::caption);
        made->setForegroundRole(QPalette::PlaceholderText);
        made->setTextFormat(Qt::PlainText);
        return made;
    };
    ownerIcon_ = label(new QLabel(this), QStringLiteral("ownerIcon"));
    // A long name is cut at the strip's end rather than widening the window.
    owner_ = label(new SentenceLabel(this), QStringLiteral("ownerLabel"));
    overflowIcon_ = label(new QLabel(this), QStringLiteral("overflowIcon"));
    overflow_ = label(new SentenceLabel(this), QStringLiteral("overflowLabel"));
    // The symbols beside the labels are as tall as the labels' letters, measured again in a new face.
    owner_->installEventFilter(this);
    auto* ownerPair = new QHBoxLayout;
    ownerPair->setSpacing(3);
    ownerPair->addWidget(ownerIcon_);
    ownerPair->addWidget(owner_);
    row->addLayout(ownerPair);
    auto* overflowPair = new QHBoxLayout;
    overflowPair->setSpacing(3);
    overflowPair->addWidget(overflowIcon_);
    overflowPair->addWidget(overflow_);
    row->addLayout(overflowPair);
    // The stretch takes the spare width, which keeps the labels at one end and the buttons at the
    // other.
    row->addStretch(1);

    // A button runs its action, a switch hands its new state on; an action left empty does nothing.
    const auto run = [this](std::function<void()> Actions::*action) {
        // The member pointer picks the callback, which is looked up in actions_ at each press.
        return [this, action] {
            if (actions_.*action) {
                (actions_.*action)();
            }
        };
    };
    const auto flip = [this](std::function<void(bool)> Actions::*action) {
        return [this, action](bool on) {
            if (actions_.*action) {
                (actions_.*action)(on);
            }
        };
    };
    textOnly_ = button(QStringLiteral("textOnlyButton"), "Text Only", "text.alignleft", this);
    textOnly_->setCheckable(true);
    // Switches use toggled, which carries the new state, and plain buttons use clicked. toggled
    // also fires on setChecked(), which is why showRoom() blocks signals.
    connect(textOnly_, &QToolButton::toggled, this, flip(&Actions::setTextOnly));
    props_ = button(QStringLiteral("propsButton"), "Props", "tshirt", this);
    connect(props_, &QToolButton::clicked, this, run(&Actions::showProps));
    editDoors_ = button(QStringLiteral("editDoorsButton"), "Edit Doors", "door.left.hand.open", this);
    editDoors_->setCheckable(true);
    editDoors_->setToolTip(qs(RoomToolbarRules::editDoorsTip));
    connect(editDoors_, &QToolButton::toggled, this, flip(&Actions::setEditingDoors));
    settings_ = button(QStringLiteral("roomSettingsButton"), "Room Settings", "slider.horizontal.3", this);
    connect(settings_, &QToolButton::clicked, this, run(&Actions::showSettings));
    report_ = button(QStringLiteral("reportRoomButton"), "Report Room", "flag", this);
    report_->setToolTip(qs(RoomToolbarRules::reportTip));
    // Reports the room as last shown, since room_ is read at the press.
    connect(report_, &QToolButton::clicked, this, [this] {
        if (actions_.report) {
            actions_.report(RoomToolbarRules::reportTarget(room_));
        }
    });
    for (QToolButton* control : {textOnly_, props_, editDoors_, settings_, report_}) {
        row->addWidget(control);
    }
}

// Watches the owner label because its font sets the size of both symbols in showRoom(). The event
// is passed on, so the label still handles its own font change.
bool RoomToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && event->type() == QEvent::FontChange && shown_) {
        showRoom(room_, textOnly_->isChecked(), editDoors_->isChecked());
    }
    return QWidget::eventFilter(watched, event);
}

void RoomToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) {
        return;
    }
    // An icon is a finished drawing and doesn't follow the palette, so each one is made again from
    // its stored name.
    for (QToolButton* control : {textOnly_, props_, editDoors_, settings_, report_}) {
        // In the toolbar's own button text (a skin's ink), taken as the symbol is drawn.
        control->setIcon(
            Symbols::icon(control->property(symbolProperty).toString().toStdString(),
                          [this](const QPalette&) { return palette().color(QPalette::ButtonText); }));
    }
    // Until a room has been shown, room_ is only a default value and there is nothing to redraw.
    if (shown_) {
        showRoom(room_, textOnly_->isChecked(), editDoors_->isChecked());
    }
}

// The redraws above pass room_ itself, so room may be the very object being assigned to.
void RoomToolbar::showRoom(const RoomInfo& room, bool textOnly, bool editingDoors) {
    room_ = room;
    shown_ = true;
    const RoomToolbarRules::Controls controls = RoomToolbarRules::controls(room, textOnly);
    // The ascent is the height of the letters above the baseline, without the descent, and it is
    // used for both symbols.
    const int side = QFontMetrics(owner_->font()).ascent();
    ownerIcon_->setVisible(controls.ownerLabel.has_value());
    owner_->setVisible(controls.ownerLabel.has_value());
    if (controls.ownerLabel) {
        // The cast holds only because the constructor makes owner_ and overflow_ as
        // SentenceLabels; the members are declared as plain QLabels.
        static_cast<SentenceLabel*>(owner_)->setSentence(*controls.ownerLabel);
        PaletteRules::symbol(*ownerIcon_, controls.ownerSymbol, side, QPalette::PlaceholderText);
    }
    overflowIcon_->setVisible(controls.overflowLabel.has_value());
    overflow_->setVisible(controls.overflowLabel.has_value());
    if (controls.overflowLabel) {
        static_cast<SentenceLabel*>(overflow_)->setSentence(*controls.overflowLabel);
        PaletteRules::symbol(*overflowIcon_, "rectangle.stack", side, QPalette::PlaceholderText);
    }
    {
        // Without the blocker, setChecked() would emit toggled and hand the window back the state
        // it has just passed in.
        const QSignalBlocker quiet(textOnly_);
        textOnly_->setChecked(textOnly);
    }
    textOnly_->setToolTip(qs(textOnly ? RoomToolbarRules::textOnlyOnTip : RoomToolbarRules::textOnlyOffTip));
    {
        const QSignalBlocker quiet(editDoors_);
        editDoors_->setChecked(editingDoors);
    }
    props_->setVisible(controls.props);
    // Hiding a switch leaves its checked state alone, so a later redraw still passes the right
    // value.
    editDoors_->setVisible(controls.editDoors);
    settings_->setVisible(controls.settings);
    report_->setVisible(controls.report);
}

} // namespace velmorin
