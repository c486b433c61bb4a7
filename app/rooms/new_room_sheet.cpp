/*
 * Builds the form for a new room and sends the request when Create is pressed. The name field and
 * category_ are the state that refresh reads to set the Create button and the note, so a change to
 * either has to be followed by a refresh. create() reads the fields once and passes the request an
 * answer handler that can outlive the sheet. A refusal leaves the sheet open with the error shown;
 * a success opens the room's window and then closes the sheet.
 */
#include "app/rooms/new_room_sheet.hpp"

#include "app/frame/member_request.hpp"
#include "app/rooms/backdrop_settings_rules.hpp"
#include "app/rooms/category_picker.hpp"
#include "app/rooms/category_picker_rules.hpp"
#include "app/rooms/new_room_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/records/rooms/backdrops.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/wire/capability.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// How many lines the note under the category takes at most.
constexpr int noteLines = 4;

} // namespace

CreateRoomSheet::CreateRoomSheet(Models models, QWidget* parent)
    : QDialog(parent), models_(std::move(models)), category_(RoomInfo::memberRooms) {
    // The sheet is deleted once it closes, possibly while a request is still waiting for its
    // answer; create() is written with that in mind.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* column = SheetLook::sheetColumn(*this, {.objectName = "newRoomSheet",
                                                         .title = NewRoomRules::title,
                                                         .width = NewRoomRules::width,
                                                         .spacing = 12,
                                                         .titleRole = TextRole::headline});
    const QFont caption = TextStyles::font(TextRole::caption);
    QLabel* intro =
        SheetLook::wrappingLabel(SheetLook::ComposedWords(qs(NewRoomRules::introduction())), caption, this);
    intro->setObjectName(QStringLiteral("newRoomIntro"));
    intro->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(intro);

    auto* formArea = new QWidget(this);
    auto* form = new QFormLayout(formArea);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    name_ = new QLineEdit(formArea);
    name_->setObjectName(QStringLiteral("newRoomName"));
    form->addRow(QStringLiteral("Name"), name_);
    topic_ = new QLineEdit(formArea);
    topic_->setObjectName(QStringLiteral("newRoomTopic"));
    form->addRow(QStringLiteral("Topic"), topic_);
    // Without this capability categoryPicker_ stays null and category_ keeps
    // RoomInfo::memberRooms, so no note appears and no category is sent. Callers of
    // categoryPicker() must allow for null.
    if (models_.server.supports(Capability::topicRooms)) {
        categoryPicker_ = new CategoryPicker(models_.rooms, category_, formArea);
        form->addRow(qs(CategoryPickerRules::label), categoryPicker_);
        connect(categoryPicker_, &CategoryPicker::categoryChanged, this, [this](const std::string& category) {
            // Stored before the refresh, since refresh takes the category from the member and not
            // from the picker.
            category_ = category;
            refresh();
        });
    }
    scene_ = new QComboBox(formArea);
    scene_->setObjectName(QStringLiteral("backdropPicker"));
    for (const std::string_view scene : Backdrops::all) {
        // The capitalised name is only for show. The scene's own name travels as item data, which
        // is what create() sends.
        scene_->addItem(qs(capitalised(scene)), qs(scene));
    }
    scene_->setCurrentIndex(0);
    form->addRow(QStringLiteral("Backdrop"), scene_);
    column->addWidget(formArea);

    // Held as a WrappingLabel until its line limit is set, because note_ is a plain QLabel pointer
    // without that setting.
    auto* note = new WrappingLabel(QString(), this);
    note->setFont(caption);
    // A category's name is outside text: a long one takes a few lines of the note, not the screen.
    note->setMostLines(noteLines);
    note_ = note;
    note_->setObjectName(QStringLiteral("categoryNote"));
    note_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note_);
    error_ = SheetLook::errorLine(this);
    column->addWidget(error_);

    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Create"), "create");
    create_ = buttons.action;
    notYet_ = buttons.notYet;
    column->addLayout(buttons.row);
    create_->setDefault(true);
    connect(create_, &QPushButton::clicked, this, &CreateRoomSheet::create);
    connect(name_, &QLineEdit::textChanged, this, &CreateRoomSheet::refresh);
    // Nothing has signalled yet, so this first call sets the opening state: Create is grey for the
    // empty name, and the note is hidden for the members' own rooms.
    refresh();
}

void CreateRoomSheet::refresh() {
    GreyReason::apply(*create_, *notYet_,
                      NewRoomRules::canCreate(name_->text().toStdString())
                          ? std::nullopt
                          : std::optional(NewRoomRules::noNameText));
    // An absent note hides the label as well as emptying it, so that it takes no room in the
    // column.
    const std::optional<std::string> note = NewRoomRules::categoryNote(category_);
    note_->setText(qs(note.value_or(std::string())));
    note_->setVisible(note.has_value());
}

void CreateRoomSheet::create() {
    const std::string name = name_->text().toStdString();
    // Checked again because create() is public and can be reached without the button.
    if (!NewRoomRules::canCreate(name)) {
        return;
    }
    // The answer may come after the sheet has been closed and deleted. The handler therefore
    // captures this guarded pointer, which turns null by then, and never the bare this.
    const QPointer<CreateRoomSheet> self(this);
    // Taken at the press and carried into the handler, so that the window opening relates to this
    // moment and not to the arrival of the answer.
    const MemberRequest request = MemberRequest::now();
    // The name is sent as typed, while the key is trimmed and lowercased: " Tea House " goes out
    // unchanged but opens the window under "tea house". openRoom and the key are copied into the
    // handler, which lets it open the window without the sheet.
    models_.rooms.createRoom(name, topic_->text().toStdString(),
                             scene_->currentData().toString().toStdString(),
                             NewRoomRules::categorySent(category_),
                             [self, request, openRoom = models_.openRoom,
                              key = NewRoomRules::roomKey(name)](const std::optional<std::string>& error) {
                                 // On a refusal no window opens. The error is shown if the sheet
                                 // is still there and dropped if it has gone.
                                 if (error) {
                                     if (self) {
                                         SheetLook::showError(*self->error_, error);
                                     }
                                     return;
                                 }
                                 // The room is the member's now, whether or not the sheet is still open.
                                 openRoom(key, request.opening());
                                 // Only closing depends on the sheet; accept() comes last, as it
                                 // ends the sheet's life.
                                 if (self) {
                                     self->accept();
                                 }
                             });
}

} // namespace velmorin
