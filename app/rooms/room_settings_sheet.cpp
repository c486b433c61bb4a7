/*
 * Fills a dialog from a snapshot of one room and turns what the member does into requests to the
 * session's Rooms model. The snapshot, room_, is what the fields are compared against: typed()
 * reads them, roomChanged() merges a server change into them and then moves the snapshot on, and
 * save() builds its requests from typed() and live(). Access changes and deletion go out at once,
 * apart from Save. The access lists are rebuilt from the model when it reports a change. Answers
 * may come after the dialog has deleted itself, so save() and change() reach it through a
 * QPointer.
 */
#include "app/rooms/room_settings_sheet.hpp"

#include "app/rooms/backdrop_settings.hpp"
#include "app/rooms/backdrop_settings_rules.hpp"
#include "app/rooms/category_picker.hpp"
#include "app/rooms/category_picker_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/records/rooms/backdrops.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/capability.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {
namespace {} // namespace

// ownerPowers_ is worked out from the members models_ and room_, as the parameters have been moved
// from by then; this relies on the three being declared in that order. It stays fixed while the
// sheet is open, since the widgets that depend on it are made, or left out, here.
RoomSettingsSheet::RoomSettingsSheet(Models models, RoomInfo room, QWidget* parent)
    : QDialog(parent), models_(std::move(models)), room_(std::move(room)),
      ownerPowers_(RoomSettingsRules::hasOwnerPowers(room_.ownerNumber, models_.account.accountNumber(),
                                                     models_.operators.isOperator())) {
    // Closing destroys the sheet, so a plain pointer to it must not be kept across a request.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* column = SheetLook::sheetColumn(*this, {.objectName = "roomSettingsSheet",
                                                         .title = RoomSettingsRules::title(room_),
                                                         .width = RoomSettingsRules::width,
                                                         .spacing = 12,
                                                         .titleRole = TextRole::headline});

    // The fields take the room's values; later changes to the room leave the member's edits.
    auto* formArea = new QWidget(this);
    formArea->setObjectName(QStringLiteral("roomSettingsForm"));
    auto* form = new QFormLayout(formArea);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    name_ = new QLineEdit(formArea);
    PrefilledField::prefill(*name_, room_.name);
    name_->setObjectName(QStringLiteral("roomName"));
    // A disabled name still takes part in typed() and showFields(), so a rename made elsewhere
    // shows here too.
    name_->setEnabled(ownerPowers_);
    name_->setToolTip(qs(RoomSettingsRules::nameHelp));
    form->addRow(QStringLiteral("Name"), name_);
    topic_ = new QLineEdit(formArea);
    PrefilledField::prefill(*topic_, room_.topic);
    topic_->setObjectName(QStringLiteral("roomTopic"));
    form->addRow(QStringLiteral("Topic"), topic_);
    // Without this capability category_ stays null: typed() then passes on room_.category and
    // showFields() skips the field.
    if (models_.server.supports(Capability::topicRooms)) {
        category_ = new CategoryPicker(models_.rooms, room_.category, formArea);
        form->addRow(qs(CategoryPickerRules::label), category_);
    }
    // Exactly one of backdrop_ and scenePicker_ is made. scene() and showFields() use scenePicker_
    // unchecked whenever backdrop_ is null, so keep the two branches exclusive.
    if (models_.server.supports(Capability::media)) {
        backdrop_ = new BackdropSettings(models_.rooms, models_.uploads, room_, room_.scene, *form);
    } else {
        scenePicker_ = new QComboBox(formArea);
        scenePicker_->setObjectName(QStringLiteral("backdropPicker"));
        for (const std::string_view scene : Backdrops::all) {
            // The text is capitalised for reading; the item's data keeps the scene's own spelling,
            // which findData() matches and scene() returns.
            scenePicker_->addItem(qs(capitalised(scene)), qs(scene));
        }
        // findData() gives -1 for a scene that isn't in Backdrops::all, which leaves nothing
        // selected.
        scenePicker_->setCurrentIndex(scenePicker_->findData(qs(room_.scene)));
        form->addRow(QStringLiteral("Backdrop"), scenePicker_);
    }
    locked_ = new QCheckBox(qs(RoomSettingsRules::lockedToggle), formArea);
    locked_->setObjectName(QStringLiteral("roomLocked"));
    // A room that carries no lock value shows as unlocked.
    locked_->setChecked(room_.locked.value_or(false));
    form->addRow(locked_);
    column->addWidget(formArea);

    auto* people = new QGroupBox(qs(RoomSettingsRules::peopleTitle), this);
    people->setObjectName(QStringLiteral("roomPeople"));
    auto* peopleColumn = new QVBoxLayout(people);
    peopleColumn->setSpacing(6);
    auto* addRow = new QHBoxLayout;
    newName_ = new QLineEdit(people);
    newName_->setObjectName(QStringLiteral("newName"));
    newName_->setPlaceholderText(qs(RoomSettingsRules::newNamePrompt));
    newName_->setAccessibleName(qs(RoomSettingsRules::newNamePrompt));
    addRow->addWidget(newName_, 1);
    allow_ = new QPushButton(qs(RoomSettingsRules::allowIn), people);
    allow_->setObjectName(QStringLiteral("allowIn"));
    // Push buttons in a QDialog are auto-default, so one with the focus would take Enter for
    // itself. With that off, Enter stays with Save.
    allow_->setAutoDefault(false);
    // The name is read at the click, not when connecting; change() trims it.
    connect(allow_, &QPushButton::clicked, this,
            [this] { change(newName_->text().toStdString(), std::string(RoomSettingsRules::allow)); });
    addRow->addWidget(allow_);
    // makeCoOwner_ stays null for everyone else, which refreshAdd() checks for.
    if (ownerPowers_) {
        makeCoOwner_ = new QPushButton(qs(RoomSettingsRules::makeCoOwner), people);
        makeCoOwner_->setObjectName(QStringLiteral("makeCoOwner"));
        makeCoOwner_->setAutoDefault(false);
        connect(makeCoOwner_, &QPushButton::clicked, this,
                [this] { change(newName_->text().toStdString(), std::string(RoomSettingsRules::coOwner)); });
        addRow->addWidget(makeCoOwner_);
    }
    peopleColumn->addLayout(addRow);
    addNotYet_ = GreyReason::line(people);
    peopleColumn->addWidget(addNotYet_);
    lists_ = new QVBoxLayout;
    lists_->setSpacing(6);
    peopleColumn->addLayout(lists_);
    column->addWidget(people);
    // This also fires when change() clears the field after a success, so the buttons' state
    // follows that too.
    connect(newName_, &QLineEdit::textChanged, this, &RoomSettingsSheet::refreshAdd);

    error_ = SheetLook::errorLine(this);
    column->addWidget(error_);

    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Save"), "save");
    if (ownerPowers_) {
        QPushButton* remove =
            SheetLook::destructiveButton(qs(RoomSettingsRules::deleteRoom), "deleteRoom", this);
        connect(remove, &QPushButton::clicked, this, &RoomSettingsSheet::confirmDelete);
        // Index 0 puts Delete ahead of the row's other buttons.
        buttons.row->insertWidget(0, remove);
    }
    column->addLayout(buttons.row);
    buttons.action->setDefault(true);
    connect(buttons.action, &QPushButton::clicked, this, &RoomSettingsSheet::save);

    // The first refresh shows whatever the model already holds. Fresh lists are asked for in
    // showEvent() and arrive through this signal.
    connect(&models_.rooms, &Rooms::roomPeopleChanged, this, &RoomSettingsSheet::refreshPeople);
    refreshPeople();
    refreshAdd();
}

RoomSettingsSheet::~RoomSettingsSheet() = default;

// Null before the first confirmDelete(), and again once the box has closed and been deleted.
QMessageBox* RoomSettingsSheet::deleteConfirmation() const {
    return confirmation_;
}

// Looks the room up by the key that room_'s name leads to now, with room_ itself as the last
// argument. The result is a reference, so callers use it at once and ask again later rather than
// keep it across a request.
const RoomInfo& RoomSettingsSheet::live() const {
    const Rooms& rooms = models_.rooms;
    return liveRoom(rooms.rooms(), rooms.currentRoomKey(OutsideText::lowercasedKey(room_.name)), room_);
}

std::string RoomSettingsSheet::scene() const {
    if (backdrop_ != nullptr) {
        return backdrop_->scene();
    }
    return scenePicker_->currentData().toString().toStdString();
}

void RoomSettingsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps the request to the
    // first.
    if (!appeared_) {
        appeared_ = true;
        models_.rooms.loadRoomPeople(OutsideText::bytes(live().name));
    }
}

// With no category picker the snapshot's own category is returned, so the field reads as unchanged
// when roomChanged() compares.
RoomSettingsRules::Fields RoomSettingsSheet::typed() const {
    return {.name = PrefilledField::text(*name_).toStdString(),
            .topic = PrefilledField::text(*topic_).toStdString(),
            .scene = scene(),
            .locked = locked_->isChecked(),
            .category = category_ != nullptr ? category_->category() : room_.category};
}

void RoomSettingsSheet::showFields(const RoomSettingsRules::Fields& fields) {
    // A field is set only when its value differs, so the member's cursor and selection stay put.
    for (const auto& [field, value] : {std::pair{name_, &fields.name}, std::pair{topic_, &fields.topic}}) {
        // Compared through PrefilledField::text(), the same reading typed() uses, so both agree on
        // what counts as a difference.
        if (const QString text = qs(*value); PrefilledField::text(*field) != text) {
            PrefilledField::prefill(*field, text);
        }
    }
    if (scene() != fields.scene) {
        if (backdrop_ != nullptr) {
            backdrop_->setScene(fields.scene);
        } else {
            scenePicker_->setCurrentIndex(scenePicker_->findData(qs(fields.scene)));
        }
    }
    locked_->setChecked(fields.locked);
    if (category_ != nullptr) {
        category_->setCategory(fields.category);
    }
}

// Works out all the steps before anything is sent, then renames first and updates only once the
// rename is accepted. A refused rename shows its error and sends no update, so the sheet stays
// open with the member's edits.
void RoomSettingsSheet::save() {
    const RoomSettingsRules::Save steps =
        RoomSettingsRules::save(live(), typed(), models_.server.supports(Capability::topicRooms));
    // The requests carry on once sent, as the server's answer may come after the sheet closed.
    const QPointer<RoomSettingsSheet> self(this);
    // The lambda holds the model and a copy of the steps rather than the sheet, so the update
    // after a rename still goes out when the sheet is gone. The model has to outlive the request.
    Rooms* rooms = &models_.rooms;
    auto update = [rooms, steps, done = SheetLook::closeOrShowRefusal(*this, *error_)] {
        rooms->updateRoom(steps.room, steps.topic, steps.scene, steps.locked, steps.category, done);
    };
    // With the name unchanged there is nothing to wait for, so the update goes out directly.
    if (!steps.rename) {
        update();
        return;
    }
    rooms->renameRoom(steps.rename->from, steps.rename->to,
                      [self, update](const std::optional<Sentence>& error) {
                          if (error) {
                              if (self) {
                                  self->showError(error);
                              }
                              return;
                          }
                          update();
                      });
}

// Serves the two add buttons and each Remove button. An earlier error is cleared before sending. A
// refusal leaves the typed name in place to be corrected; a success empties the field. The lists
// aren't touched here, as refreshPeople() redraws them when the model reports the change.
void RoomSettingsSheet::change(const std::string& name, const std::string& word) {
    showError(std::nullopt);
    const QPointer<RoomSettingsSheet> self(this);
    models_.rooms.roomAccess(OutsideText::bytes(live().name), unicode::trimmedBlanks(name), word,
                             [self](const std::optional<Sentence>& error) {
                                 if (!self) {
                                     return;
                                 }
                                 self->showError(error);
                                 if (!error) {
                                     self->newName_->clear();
                                 }
                             });
}

// The order matters: room_ must still be the old snapshot when the fields are compared, or no
// field could be told apart as untouched. Say the topic was "Tea" and the server now has "Coffee":
// an untouched field turns to "Coffee", while one where the member typed "Cake" keeps "Cake".
void RoomSettingsSheet::roomChanged(const RoomInfo& now) {
    const RoomSettingsRules::Fields shown = RoomSettingsRules::followed(
        typed(), RoomSettingsRules::fieldsOf(room_), RoomSettingsRules::fieldsOf(now));
    room_ = now;
    SheetLook::retitle(*this, RoomSettingsRules::title(now));
    showFields(shown);
}

void RoomSettingsSheet::confirmDelete() {
    // A second press brings the open box forward instead of stacking another. The QPointer is null
    // once a closed box is deleted, so the next press builds a new one.
    if (confirmation_ && confirmation_->isVisible()) {
        confirmation_->raise();
        return;
    }
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("deleteRoomConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    // The title carries the room's name, which must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    PlainText::setText(*box, RoomSettingsRules::deleteTitle(live()));
    box->setInformativeText(qs(RoomSettingsRules::deleteMessage));
    QPushButton* remove = box->addButton(qs(RoomSettingsRules::deleteConfirm), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Both Enter and Escape lead to Cancel, so deleting takes a deliberate press.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // live() is asked at the click, so a room renamed while the box was open is deleted under its
    // current name.
    connect(remove, &QPushButton::clicked, this, [this] {
        models_.rooms.deleteRoom(OutsideText::bytes(live().name),
                                 SheetLook::closeOrShowRefusal(*this, *error_));
    });
    confirmation_ = box;
    // open() returns at once; the work is done by the button's handler, not by a result read here.
    box->open();
}

void RoomSettingsSheet::showError(const std::optional<Sentence>& error) {
    SheetLook::showError(*error_, error);
}

// Both buttons share one reason and the one line that shows it, so they are greyed and freed
// together.
void RoomSettingsSheet::refreshAdd() {
    const std::optional<std::string_view> why = RoomSettingsRules::addNotYet(newName_->text().toStdString());
    GreyReason::apply(*allow_, *addNotYet_, why);
    if (makeCoOwner_ != nullptr) {
        GreyReason::apply(*makeCoOwner_, *addNotYet_, why);
    }
}

void RoomSettingsSheet::refreshPeople() {
    // Cleared before the lookup, so a room whose lists aren't in the model shows no rows left from
    // before.
    SheetLook::clear(*lists_);
    const RoomPeopleLists& all = models_.rooms.roomPeople();
    const RoomPeople* people = all.find(models_.rooms.currentRoomKey(OutsideText::lowercasedKey(room_.name)));
    if (people == nullptr) {
        return;
    }
    const QFont caption = TextStyles::font(TextRole::caption);
    for (const RoomSettingsRules::PeopleList& list : RoomSettingsRules::peopleLists(*people, ownerPowers_)) {
        // One widget holds a whole list, so deleting it takes its labels and buttons along.
        auto* block = new QWidget(this);
        block->setObjectName(QStringLiteral("peopleList"));
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        QLabel* title = SheetLook::outsideLabel(qs(list.title), OutsideText::Shape::line, caption, block);
        title->setObjectName(QStringLiteral("peopleListTitle"));
        title->setForegroundRole(QPalette::PlaceholderText);
        rows->addWidget(title);
        for (const std::string& name : list.names) {
            auto* row = new QHBoxLayout;
            QLabel* shown = SheetLook::outsideLabel(qs(name), OutsideText::Shape::line, font(), block);
            shown->setObjectName(QStringLiteral("personName"));
            row->addWidget(shown, 1);
            // Only a list that comes with a change word gets Remove buttons; the others are for
            // reading.
            if (list.change) {
                auto* remove = new QPushButton(qs(RoomSettingsRules::remove), block);
                remove->setObjectName(QStringLiteral("removePerson"));
                remove->setFlat(true);
                remove->setAutoDefault(false);
                remove->setFont(caption);
                // The visible word is the same on every row, so the spoken name adds the person,
                // as in "Remove Sam".
                remove->setAccessibleName(OutsideText::shownSentence(Sentence::of("Remove %1", {name})));
                // Name and word are copied, as the list being looped over is gone once this
                // refresh ends.
                connect(remove, &QPushButton::clicked, this,
                        [this, name, word = *list.change] { change(name, word); });
                row->addWidget(remove, 0, Qt::AlignTop);
                // The name's first line level with the button's word, however many lines it takes.
                const int lift = (remove->sizeHint().height() - QFontMetrics(shown->font()).height()) / 2;
                shown->setContentsMargins(0, std::max(0, lift), 0, 0);
            }
            rows->addLayout(row);
        }
        lists_->addWidget(block);
    }
}

} // namespace velmorin
