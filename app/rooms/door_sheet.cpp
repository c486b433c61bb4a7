/*
 * Shows a window-modal form for one door and keeps it in step with the session while it is open.
 * The chosen room lives in target_, not in the picker: a pick by the member writes it, and
 * refreshDestinations refills the picker from it. Directory signals and roomChanged feed that
 * refill, which ends in refreshTarget so that the placeholder and the confirm button follow the
 * target. Saving and removing both build a complete door list from live() and hand it to send.
 */
#include "app/rooms/door_sheet.hpp"

#include "app/rooms/backdrop_settings_rules.hpp"
#include "app/rooms/door_sheet_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmorin {
namespace {} // namespace

DoorSheet::DoorSheet(Rooms& rooms, RoomInfo room, Door door, bool isNew, QWidget* parent)
    : QDialog(parent), rooms_(rooms), room_(std::move(room)), door_(std::move(door)), isNew_(isNew) {
    // Closing destroys the sheet, so it has to be created with new, and nobody may keep a plain
    // pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* column = SheetLook::sheetColumn(*this, {.objectName = "doorSheet",
                                                         .title = DoorSheetRules::title(door_, isNew_),
                                                         .width = DoorSheetRules::width,
                                                         .spacing = 12,
                                                         .titleRole = TextRole::headline});
    auto* formArea = new QWidget(this);
    auto* form = new QFormLayout(formArea);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    picker_ = new QComboBox(formArea);
    picker_->setObjectName(QStringLiteral("doorTarget"));
    // Long room names shorten in the closed picker rather than widen the sheet.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(12);
    form->addRow(qs(DoorSheetRules::leadsTo), picker_);
    label_ = new QLineEdit(formArea);
    label_->setObjectName(QStringLiteral("doorLabel"));
    PrefilledField::prefill(*label_, door_.label.value_or(OutsideWords()));
    form->addRow(qs(DoorSheetRules::labelField), label_);
    column->addWidget(formArea);
    error_ = SheetLook::errorLine(this);
    column->addWidget(error_);

    SheetLook::ButtonRow buttons =
        SheetLook::buttonRow(*this, qs(DoorSheetRules::confirmLabel(isNew_)), "confirmDoor");
    confirm_ = buttons.action;
    notYet_ = buttons.notYet;
    // A new door gets no Remove button: remove_ stays null then, and callers of removeButton()
    // must check for that.
    if (!isNew_) {
        remove_ = SheetLook::destructiveButton(qs(DoorSheetRules::removeDoor), "removeDoor", this);
        connect(remove_, &QPushButton::clicked, this, &DoorSheet::remove);
        buttons.row->insertWidget(0, remove_);
    }
    column->addLayout(buttons.row);
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &DoorSheet::save);

    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Refilling the picker also moves its index, so only changes outside a refill count as the
        // member's pick. Index -1, an empty picker, is no pick either.
        if (!filling_ && index >= 0) {
            target_ = picker_->itemData(index).toString().toStdString();
            refreshTarget();
        }
    });
    // The starting target of a new door is taken from this list, so the list comes first. The
    // refreshDestinations call at the end of the constructor then only has to fill the picker.
    destinations_ = DoorSheetRules::destinations(rooms_.directory(), OutsideText::bytes(live().name));
    target_ = DoorSheetRules::startingTarget(door_, isNew_, destinations_);
    connect(&rooms_, &Rooms::directoryChanged, this, &DoorSheet::refreshDestinations);
    // A listed room renamed may change where a door can lead; a new topic or lock changes nothing here.
    connect(&rooms_, &Rooms::directoryRoomChanged, this, [this] {
        if (DoorSheetRules::destinations(rooms_.directory(), OutsideText::bytes(live().name)) !=
            destinations_) {
            refreshDestinations();
        }
    });
    refreshDestinations();
}

// room_ keeps the name the sheet was opened with, so its key goes through currentRoomKey on every
// call instead of being used directly.
const RoomInfo& DoorSheet::live() const {
    return liveRoom(rooms_.rooms(), rooms_.currentRoomKey(OutsideText::lowercasedKey(room_.name)), room_);
}

void DoorSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // ask for nothing.
    if (!event->spontaneous()) {
        // Each appearance asks for a fresh directory; its answer refills the destinations.
        rooms_.listRooms();
    }
}

void DoorSheet::roomChanged(const RoomInfo& now) {
    // A new door isn't among the room's doors yet, so the search below would find nothing and
    // close the sheet.
    if (isNew_) {
        return;
    }
    const std::optional<Door> door = DoorSheetRules::found(now.doors, door_.id);
    if (!door) {
        close();
        return;
    }
    // door_ still holds the previous state here, which tells an untouched field from an edited
    // one. With "Bar" before and "Pub" now, a field reading "Bar" becomes "Pub", while "My bar"
    // stays. No label and an empty field count as equal.
    if (PrefilledField::text(*label_).toStdString() == door_.label.value_or(std::string())) {
        PrefilledField::prefill(*label_, door->label.value_or(OutsideWords()));
    }
    // Has to be worked out before door_ is overwritten. If the door led to Garden and now leads to
    // Library, a target still on Garden follows, but one the member set to Attic stays.
    const bool retarget = target_ == door_.target && door->target != door_.target;
    door_ = *door;
    // The title names where the door leads in the room, whatever the member picked meanwhile.
    SheetLook::retitle(*this, DoorSheetRules::title(door_, isNew_));
    if (retarget) {
        target_ = door_.target;
        refreshDestinations();
    }
}

void DoorSheet::refreshDestinations() {
    std::vector<std::string> fresh =
        DoorSheetRules::destinations(rooms_.directory(), OutsideText::bytes(live().name));
    if (fresh != destinations_) {
        destinations_ = std::move(fresh);
        target_ = DoorSheetRules::targetAfter(target_, destinations_);
    }
    // Adding the first item to an empty combo box selects it and signals index 0. Without this
    // flag that would replace target_ with the first destination.
    filling_ = true;
    picker_->clear();
    for (const std::string& name : destinations_) {
        picker_->addItem(qs(name), qs(name));
    }
    // A door the room has keeps its target even when no room of the list has that name.
    picker_->setCurrentIndex(picker_->findData(qs(target_)));
    // findData gives -1 for an unlisted target: the picker shows no choice while target_ keeps the
    // name, so what follows reads target_.
    filling_ = false;
    refreshTarget();
}

void DoorSheet::refreshTarget() {
    label_->setPlaceholderText(qs(DoorSheetRules::labelPlaceholder(target_)));
    GreyReason::apply(*confirm_, *notYet_,
                      target_.empty() ? std::optional(DoorSheetRules::noTargetText) : std::nullopt);
}

void DoorSheet::save() {
    // save() is public and can be called without the button, so the empty target is checked here
    // as well.
    if (target_.empty()) {
        return;
    }
    const Door door = DoorSheetRules::edited(door_, target_, PrefilledField::text(*label_).toStdString());
    send(DoorSheetRules::saved(live().doors, door));
}

void DoorSheet::remove() {
    send(DoorSheetRules::removed(live().doors, door_.id));
}

void DoorSheet::send(const std::vector<Door>& doors) {
    rooms_.setDoors(doors, OutsideText::bytes(live().name), SheetLook::closeOrShowRefusal(*this, *error_));
}

} // namespace velmorin
