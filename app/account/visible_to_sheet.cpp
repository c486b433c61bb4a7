/*
 * Builds the sheet that edits who still sees a member appearing offline. The account, buddy list
 * and operators hold the state. The widgets are filled from them once at the end of the
 * constructor and again on each of their change signals, so a click or a typed name sends a
 * request and leaves the list's rows alone. Typed names, picked buddies and the rows' Remove
 * buttons meet in one method, which sends the change and shows its error.
 */
#include "app/account/visible_to_sheet.hpp"

#include "app/account/account_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/return_key.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr int visibleToSheetWidth = 400;

} // namespace

// Widgets come first, then the connections, then the first fill. The order matters because rows_
// starts null and addNotYet_ is not in the initialiser list, while showList() and the text handler
// dereference them.
VisibleToSheet::VisibleToSheet(Account& account, BuddyList& buddies, Operators& operators, QWidget* parent)
    : QDialog(parent), account_(account), buddies_(buddies), operators_(operators),
      invisible_(new QCheckBox(QStringLiteral("Appear Offline"))), rows_(nullptr), name_(new QLineEdit),
      buddiesMenu_(new QPushButton), add_(new QPushButton(QStringLiteral("Add"))),
      problem_(SheetLook::errorLine()) {
    QVBoxLayout* column = SheetLook::sheetColumn(
        *this, {"visibleToSheet", "Visible To", visibleToSheetWidth, 12, TextRole::headline});
    QLabel* about = SheetLook::wrappingLabel(
        "While you appear offline, these people still see you online, and can buzz and challenge you. "
        "Everyone else sees you signed off.",
        TextRole::callout);
    about->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(about);
    invisible_->setObjectName("appearOffline");
    column->addWidget(invisible_);
    // Without the server's offer nothing changes, and the toggle shows the state it had.
    connect(invisible_, &QCheckBox::clicked, this, [this](bool on) {
        account_.requestInvisible(on);
        invisible_->setChecked(account_.invisible());
    });

    auto* list = new QScrollArea;
    list->setObjectName("visibleToList");
    LeastSize::atLeast(*list, {0, 140});
    // Lets the content widget follow the viewport's width and grow as showList() adds rows;
    // otherwise it would keep the size it had while empty.
    list->setWidgetResizable(true);
    auto* content = new QWidget;
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(6, 6, 6, 6);
    list->setWidget(content);
    column->addWidget(list);

    // The name's field has the sheet's width to itself, so that its prompt shows whole in a large face;
    // the buttons it goes with stand under it.
    name_->setObjectName("name");
    name_->setPlaceholderText(QStringLiteral("Screen name or Vel #"));
    column->addWidget(name_);
    auto* addRow = new QHBoxLayout;
    addRow->addStretch(1);
    buddiesMenu_->setObjectName("buddiesMenu");
    buddiesMenu_->setText(QStringLiteral("Buddies"));
    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would take Return from Done.
    buddiesMenu_->setAutoDefault(false);
    // The menu stays for the sheet's life, and showSuggestions() empties and refills it through
    // the button.
    buddiesMenu_->setMenu(new QMenu(buddiesMenu_));
    addRow->addWidget(buddiesMenu_);
    add_->setObjectName("add");
    add_->setAutoDefault(false);
    addRow->addWidget(add_);
    column->addLayout(addRow);
    addNotYet_ = GreyReason::line();
    addNotYet_->setAlignment(Qt::AlignTrailing);
    column->addWidget(addNotYet_);
    TextStyles::give(*problem_, TextRole::callout);
    column->addWidget(problem_);
    QPushButton* done = SheetLook::addDoneRow(*this, *column);

    // Also runs when add() clears the field, so Add goes back to its state for an empty name.
    connect(name_, &QLineEdit::textChanged, this, [this] {
        GreyReason::apply(*add_, *addNotYet_, AccountRules::addNameNotYet(name_->text().toStdString()));
    });
    ReturnKey::runs(*name_, [this] { add(); });
    connect(add_, &QPushButton::clicked, this, &VisibleToSheet::add);
    // setChecked() emits toggled but not clicked, so following the account here sends no new
    // request.
    connect(&account_, &Account::invisibleChanged, this,
            [this] { invisible_->setChecked(account_.invisible()); });
    // The suggestions are worked out from this list too, so both are redrawn when it changes.
    connect(&account_, &Account::visibleToChanged, this, [this] {
        showList();
        showSuggestions();
    });
    connect(&buddies_, &BuddyList::buddiesChanged, this, &VisibleToSheet::showSuggestions);
    connect(&buddies_, &BuddyList::buddyChanged, this, &VisibleToSheet::showSuggestions);
    connect(&operators_, &Operators::hostChanged, this, &VisibleToSheet::showSuggestions);
    invisible_->setChecked(account_.invisible());
    // textChanged has not fired yet, so the empty field's state is applied once by hand.
    GreyReason::apply(*add_, *addNotYet_, AccountRules::addNameNotYet(name_->text().toStdString()));
    showList();
    showSuggestions();
    done->setDefault(true);
}

// Rebuilds every row from the account's list instead of patching single ones, so it can run at any
// time after rows_ is set.
void VisibleToSheet::showList() {
    SheetLook::clear(*rows_);
    const std::vector<BuddySummary>& listed = account_.visibleTo();
    if (listed.empty()) {
        QLabel* nobody = SheetLook::wrappingLabel("Nobody yet.", TextRole::body);
        nobody->setObjectName("nobodyYet");
        nobody->setForegroundRole(QPalette::PlaceholderText);
        rows_->addWidget(nobody);
    }
    for (const BuddySummary& entry : listed) {
        auto* row = new QWidget;
        // The entry's number tells the rows apart: number 42 gives "entry:42".
        row->setObjectName(QStringLiteral("entry:") + QString::number(entry.number));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(
            new AvatarIcon(Avatar{.emoji = entry.avatar,
                                  .icon = entry.icon,
                                  .size = 20,
                                  .font = EmojiPicture::colourFont(TextStyles::font(TextRole::body))}));
        QLabel* name = SheetLook::outsideLabel(entry.name, OutsideText::Shape::line, TextRole::body);
        name->setObjectName("entryName");
        // Centred like the avatar and the button; a wrapping label would otherwise take the row's height.
        line->addWidget(name, 1, Qt::AlignVCenter);
        auto* remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName("remove");
        remove->setAutoDefault(false);
        // The name is captured by value, since the button outlives this loop and the account's
        // list may change before the click.
        connect(remove, &QPushButton::clicked, this,
                [this, name = entry.name] { change(OutsideText::bytes(name), false); });
        line->addWidget(remove);
        rows_->addWidget(row);
    }
    // Takes the height left over, so that a short list stays at the top.
    rows_->addStretch(1);
}

// Refills the Buddies menu with the names the rules leave after weighing the buddies, the current
// list and who is a host. With no names the button is hidden, so an empty menu is never offered.
void VisibleToSheet::showSuggestions() {
    const std::vector<std::string> names = AccountRules::visibleToSuggestions(
        buddies_.buddies(), account_.visibleTo(),
        [this](const std::string& name) { return operators_.isHost(name); });
    QMenu* menu = buddiesMenu_->menu();
    // Also deletes the actions the menu owns, and their connections with them, so refills don't
    // pile up.
    menu->clear();
    for (const std::string& name : names) {
        // The name itself, never looked up as a text of the application.
        QAction* item = menu->addAction(PlainText::command(name));
        connect(item, &QAction::triggered, this, [this, name] { change(name, true); });
    }
    buddiesMenu_->setVisible(!names.empty());
}

// Checks the name itself because Return calls it directly, without asking whether Add is enabled.
// A text that yields no name stays in the field.
void VisibleToSheet::add() {
    const std::optional<std::string> typed = AccountRules::typedName(name_->text().toStdString());
    if (!typed) {
        return;
    }
    change(*typed, true);
    // Cleared at once, whatever the server then says.
    name_->clear();
}

// Leaves the rows as they are; they are redrawn when the account reports visibleToChanged. The old
// error is cleared before the request, so a reply that comes at once is not wiped.
void VisibleToSheet::change(const std::string& name, bool visible) {
    SheetLook::showError(*problem_, std::nullopt);
    // The reply may come after the sheet is destroyed; the guarded pointer is then null and the
    // reply is dropped.
    QPointer<VisibleToSheet> self(this);
    account_.setVisibleTo(name, visible, [self](const std::optional<Sentence>& error) {
        if (self) {
            SheetLook::showError(*self->problem_, error);
        }
    });
}

} // namespace velmorin
