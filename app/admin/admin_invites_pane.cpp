/*
 * Builds the operators' form for making a batch of invites and the table of invites beneath it.
 * Each field writes its value into the shared `batch_` as it changes, so creating sends `batch_`
 * without reading the widgets again. Creating and revoking both go through `act`, and `refill`
 * rebuilds the table from `invites()`. The cell builders turn one invite into its widgets, whose
 * buttons carry their own copy of the code. The constructor finishes the form and table before it
 * calls `load`, since `refill` needs `table_`.
 */
#include "app/admin/admin_invites_pane.hpp"

#include "app/admin/admin_links.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/connection_status.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace velmorin {
namespace {

// A stepper and the label that reads its value.
QSpinBox* stepper(QHBoxLayout& row, const QString& name, int64_t maximum, int64_t value,
                  std::string (*label)(int64_t), QWidget** holder) {
    // The number and its label share one holder, so that a caller can hide or show both in one
    // call.
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    // The range has to come before the value: a new QSpinBox runs from 0 to 99, so a starting
    // value of 150 set first would be cut to 99. From 1 upwards, the operator can't choose zero.
    spin->setRange(1, static_cast<int>(maximum));
    spin->setValue(static_cast<int>(value));
    auto* text = new QLabel(qs(label(value)));
    text->setObjectName(name + QStringLiteral("Label"));
    // Connected after the value is set, so the label takes its first text from its constructor.
    // `label` is a plain function pointer, which the lambda can keep after this call returns, and
    // the connection ends with the label.
    QObject::connect(spin, &QSpinBox::valueChanged, text,
                     [text, label](int now) { text->setText(qs(label(now))); });
    line->addWidget(spin);
    line->addWidget(text);
    row.addWidget(box);
    if (holder != nullptr) {
        *holder = box;
    }
    return spin;
}

} // namespace

AdminInvitesPane::AdminInvitesPane(AdminModels models, QWidget* parent)
    : AdminLoadingPane({.name = "invitesPane", .acts = Acts::yes}, models, parent), models_(models) {

    auto* form = new QVBoxLayout;
    form->setSpacing(8);
    auto* steppers = new QHBoxLayout;
    steppers->setSpacing(16);
    QSpinBox* count = stepper(*steppers, "count", AdminInvitesRules::maxCount, batch_.count,
                              AdminInvitesRules::countLabel, nullptr);
    // The box already shows the number taken from `batch_`; from here on each change is written
    // back, which keeps the two alike.
    connect(count, &QSpinBox::valueChanged, this, [this](int value) { batch_.count = value; });
    QSpinBox* uses = stepper(*steppers, "uses", AdminInvitesRules::maxUses, batch_.uses,
                             AdminInvitesRules::usesLabel, nullptr);
    connect(uses, &QSpinBox::valueChanged, this, [this](int value) { batch_.uses = value; });
    auto* expires = new QCheckBox(QStringLiteral("Expire"));
    expires->setObjectName("expires");
    steppers->addWidget(expires);
    QWidget* daysBox = nullptr;
    QSpinBox* days = stepper(*steppers, "days", AdminInvitesRules::maxDays, batch_.days,
                             AdminInvitesRules::daysLabel, &daysBox);
    // The checkbox starts unticked and `toggled` isn't sent for a starting state, so the days are
    // hidden by hand. A widget hidden explicitly stays hidden when the form's layout later takes
    // it in.
    daysBox->setVisible(false);
    connect(days, &QSpinBox::valueChanged, this, [this](int value) { batch_.days = value; });
    // Unticking hides the days but leaves `batch_.days` alone, so ticking again brings back the
    // number chosen before. Whether the invites expire is told by `batch_.expires`, not by the
    // days.
    connect(expires, &QCheckBox::toggled, this, [this, daysBox](bool on) {
        batch_.expires = on;
        daysBox->setVisible(on);
    });
    steppers->addStretch(1);
    form->addLayout(steppers);

    auto* welcome = new QLineEdit;
    welcome->setObjectName("welcome");
    welcome->setPlaceholderText(
        QStringLiteral("Welcome message on the invite's page (\"Welcome, Fernhill Book Club!\"), optional"));
    connect(welcome, &QLineEdit::textChanged, this,
            [this](const QString& text) { batch_.welcome = text.toStdString(); });
    form->addWidget(welcome);
    auto* noteRow = new QHBoxLayout;
    auto* note = new QLineEdit;
    note->setObjectName("note");
    note->setPlaceholderText(QStringLiteral("Note, just for operators (who they're for)"));
    connect(note, &QLineEdit::textChanged, this,
            [this](const QString& text) { batch_.note = text.toStdString(); });
    noteRow->addWidget(note, 1);
    auto* createButton = new QPushButton(QStringLiteral("Create"));
    createButton->setObjectName("create");
    createButton->setDefault(true);
    connect(createButton, &QPushButton::clicked, this, &AdminInvitesPane::create);
    // Return presses Create from either field.
    connect(note, &QLineEdit::returnPressed, this, &AdminInvitesPane::create);
    connect(welcome, &QLineEdit::returnPressed, this, &AdminInvitesPane::create);
    noteRow->addWidget(createButton);
    form->addLayout(noteRow);
    // The host is handed over as a function, so it is looked up when it is asked for and not fixed
    // while the pane is being built.
    form->addWidget(new AdminResult(
        runner(), [this] { return linkHost(); }, SecretClipboard::shared()));
    auto* group = new QGroupBox(QStringLiteral("New Invites"));
    // The widgets made above have no parent until now: installing the layout makes them the
    // group's children.
    group->setLayout(form);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(12, 0, 12, 12);
    padded->addWidget(group);
    paneColumn().addLayout(padded);

    // The code, status and uses keep their widths, the actions as wide as their buttons; the rest share
    // what is left, so that the table fits its pane and never scrolls sideways.
    using ColumnWidths::fixed;
    using ColumnWidths::stretched;
    // No `chosen` function is given, so the table is one that doesn't choose rows. `fill` calls
    // each column's function once for each invite, with the row's place as `at`.
    table_ = new AdminColumns<AdminInvite>(
        {.name = "invites", .spread = AdminSpread::pane},
        {{"Code", fixed(160),
          [this](const AdminInvite& invite, int at) { return AdminCell::of(codeCell(invite, at)); }},
         {"Status", fixed(80),
          [](const AdminInvite& invite, int) {
              // The same test decides whether the row gets a Revoke button, so a green status and
              // the button appear together.
              return AdminCell::inked(invite.status, AdminInvitesRules::available(invite)
                                                         ? PaletteRules::Ink::green
                                                         : PaletteRules::Ink::secondary);
          }},
         {"Uses", fixed(50),
          [](const AdminInvite& invite, int) { return AdminInvitesRules::usesText(invite); }},
         {"Expires", stretched(),
          [](const AdminInvite& invite, int) { return AdminInvitesRules::expiresText(invite); }},
         {"Note", stretched(),
          [this](const AdminInvite& invite, int) { return AdminCell::of(noteCell(invite)); }},
         {"Created By", stretched(),
          [](const AdminInvite& invite, int) {
              // An invite may come without a creator; the default words stand in, so that an empty
              // optional is never read.
              return AdminCell(invite.createdBy.value_or(OutsideWords()));
          }},
         {"Used By", stretched(),
          [](const AdminInvite& invite, int) { return AdminInvitesRules::usedBy(invite); }},
         {"", ColumnWidths::buttons(130),
          [this](const AdminInvite& invite, int at) { return AdminCell::of(actionsCell(invite, at)); }}});
    setBody(table_->widget());

    load();
}

AdminInvitesPane::~AdminInvitesPane() = default;

// Read from the connection at each call; the result may be empty, and callers pass it on as it is.
std::optional<std::string> AdminInvitesPane::linkHost() const {
    return models_.connection.serverHost();
}

AdminQuery AdminInvitesPane::request() const {
    return AdminQuery{.kind = std::string(AdminQueryKind::invites)};
}

// Reached from the button and from Return in either field. `batch_` and the fields are left as
// they are here, so a second call sends the same values again.
void AdminInvitesPane::create() {
    act(AdminInvitesRules::create(batch_));
}

// Every cell is built anew, so a cell's widget shouldn't be held across a refill. `fill` also
// keeps the address of the vector it is given.
void AdminInvitesPane::refill() {
    table_->fill(invites());
}

// The table chooses no rows, so the code is a label whose text can be selected and copied. What is
// selected and copied is the code the server sent.
QWidget* AdminInvitesPane::codeCell(const AdminInvite& invite, int at) {
    auto* code = new WrappingLabel;
    // Plain text is set explicitly because a QLabel otherwise guesses, and could draw a code that
    // looks like markup as rich text.
    code->setTextFormat(Qt::PlainText);
    PlainByDefault::setCutText(*code, qs(invite.code), OutsideText::Shape::line, OutsideText::wordBounds);
    code->setWordWrap(true);
    AdminLook::inRow(code);
    // Numbered by place in the table, from `code0`, so the name belongs to the row and not to one
    // invite.
    code->setObjectName(QStringLiteral("code%1").arg(at));
    TextStyles::give(*code, TextRole::code);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    code->setContentsMargins(4, 2, 4, 2);
    return code;
}

// The operators' note, and the welcome the invite's page shows under it.
QWidget* AdminInvitesPane::noteCell(const AdminInvite& invite) {
    auto* note = new QWidget;
    auto* lines = new QVBoxLayout(note);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(1);
    lines->addWidget(AdminLook::inRow(AdminLook::text(invite.note)));
    // The second line is added only when there is a welcome, so other rows keep a single line.
    if (invite.welcome) {
        lines->addWidget(AdminLook::inRow(AdminLook::caption(AdminInvitesRules::quotedWelcome(invite))));
    }
    return note;
}

// "Copy Link", and "Revoke" while the code can still be used.
QWidget* AdminInvitesPane::actionsCell(const AdminInvite& invite, int at) {
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("actions%1").arg(at));
    auto* line = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
    line->setContentsMargins(2, 0, 2, 0);
    auto* copy = new QPushButton(QStringLiteral("Copy Link"));
    copy->setObjectName("copyLink");
    copy->setFlat(true);
    // Copied because `invite` is a reference into the filled list, while the buttons' handlers run
    // long after this call.
    const std::string value = invite.code;
    // The link is put together at the click, with the host known at that moment.
    connect(copy, &QPushButton::clicked, this,
            [this, value] { QApplication::clipboard()->setText(AdminLinks::copied(linkHost(), value)); });
    line->addWidget(copy);
    if (AdminInvitesRules::available(invite)) {
        auto* revoke = new QPushButton(QStringLiteral("Revoke"));
        revoke->setObjectName("revoke");
        revoke->setFlat(true);
        connect(revoke, &QPushButton::clicked, this,
                [this, value] { act(AdminInvitesRules::revoke(value)); });
        line->addWidget(revoke);
    }
    // Takes up the spare width, which keeps the buttons to the left whether there is one or two.
    line->addStretch(1);
    return buttons;
}

} // namespace velmorin
