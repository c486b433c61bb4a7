/*
 * Builds the three group-chat sheets on one shared frame and sends what they hold to GroupChats. A
 * press of the confirming button reaches the sheet's own confirm(), which reads the fields and
 * passes a callback along with the request. The callback either shows the refusal in the shared
 * error line and leaves the sheet open, or accepts the sheet. Since a sheet deletes itself on
 * closing and answers may come later, callbacks hold it through a QPointer and check that before
 * touching it.
 */
#include "app/groupchats/group_chat_sheets.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/frame/member_request.hpp"
#include "app/groupchats/group_chat_rules.hpp"
#include "app/groupchats/people_picker.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "protocol/unicode/blanks.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velmorin {

GroupChatSheet::GroupChatSheet(SheetLook::SheetTitle title, const QString& confirm, int width,
                               QWidget* parent)
    : QDialog(parent) {
    // The sheet is gone soon after it closes, so nothing may keep a plain pointer to it across a
    // request.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // As tall as its content in every look: a new look's fonts fit it again.
    QVBoxLayout* layout =
        SheetLook::sheetColumn(*this, {"groupChatSheet", std::move(title), width, 12, TextRole::headline});
    // A column of its own, placed before the error line, so blocks that the derived constructors
    // add later still land above the error.
    blocks_ = new QVBoxLayout;
    blocks_->setSpacing(12);
    layout->addLayout(blocks_);
    error_ = new WrappingLabel(QString(), this);
    error_->setObjectName(QStringLiteral("sheetError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    TextStyles::give(*error_, TextRole::caption);
    PaletteRules::ink(*error_, &Theme::destructive);
    // Takes no room until showError has something to say.
    error_->hide();
    layout->addWidget(error_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // In a dialog a focused auto-default button takes over Return; without this, Return could
    // cancel once the focus is on Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    confirm_ = new QPushButton(confirm, this);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setDefault(true);
    // Written with this-> because the constructor's parameter of the same name hides the method.
    // The call is virtual and happens on a click, when the derived sheet is fully built.
    connect(confirm_, &QPushButton::clicked, this, [this] { this->confirm(); });
    row->addWidget(confirm_);
    layout->addLayout(row);
}

void GroupChatSheet::addBlock(QWidget* block) {
    blocks_->addWidget(block);
}

void GroupChatSheet::showError(const Sentence& text) {
    FailureLine::show(*error_, text);
    // The wrapped text changes the height the sheet needs, so it is fitted again.
    adjustSize();
}

// New group chat.

NewGroupChatSheet::NewGroupChatSheet(GroupChats& chats, BuddyList& buddies, Effects effects, QWidget* parent)
    : GroupChatSheet("New Group Chat", QStringLiteral("Start"), 420, parent), chats_(chats),
      effects_(std::move(effects)) {
    setObjectName(QStringLiteral("newGroupChatSheet"));
    auto* caption = new QLabel(qs(GroupChatRules::newChatCaption()), this);
    caption->setWordWrap(true);
    TextStyles::give(*caption, TextRole::caption);
    caption->setForegroundRole(QPalette::PlaceholderText);
    addBlock(caption);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("chatName"));
    name_->setPlaceholderText(QStringLiteral("Name (optional), like Friday Night Crew"));
    addBlock(name_);
    // Nobody is left out, as the chat has no members yet.
    picker_ = new PeoplePicker(buddies, {}, this);
    addBlock(picker_);
}

void NewGroupChatSheet::confirm() {
    const std::vector<std::string> members = picker_->names();
    // Caught before anything is sent; the sheet stays open with the hint.
    if (members.empty()) {
        showError(Sentence::words(GroupChatRules::pickSomeone));
        return;
    }
    const QPointer<NewGroupChatSheet> self(this);
    // Taken at the press, while opening() is asked only when the answer comes, so what happens in
    // between can count.
    const MemberRequest request = MemberRequest::now();
    chats_.createGroupChat(
        name_->text().toStdString(), members,
        [self, members, request, effects = effects_](const Answer<std::optional<GroupChat>>& answer) {
            if (const Sentence* refusal = refusalOf(answer)) {
                if (self) {
                    self->showError(*refusal);
                }
                // A refusal leaves the session side untouched: no chat opens and no last error is
                // set. With the sheet closed it goes unseen.
                return;
            }
            const auto& made = std::get<std::optional<GroupChat>>(answer);
            // An answer may carry no chat without being a refusal; then there is nothing to
            // compare or open, but the sheet still closes.
            if (made) {
                // Compares those asked for with those in the returned chat. If three were asked
                // and two are in or invited, the text is "One person couldn't be invited."
                if (const auto missing =
                        GroupChatRules::shortfall(GroupChatRules::notInvited(members, *made))) {
                    effects.setLastError(*missing);
                }
                effects.openChat(made->id, request.opening());
            }
            // Checked after the effects, which must happen whether or not the sheet is still
            // there.
            if (self) {
                self->accept();
            }
        });
}

// Invite.

GroupChatInviteSheet::GroupChatInviteSheet(GroupChats& chats, BuddyList& buddies, GroupChat chat,
                                           QWidget* parent)
    : GroupChatSheet(Sentence::of("Invite to %1", {chats.title(chat)}), QStringLiteral("Invite"), 420,
                     parent),
      chats_(chats), chat_(std::move(chat)) {
    setObjectName(QStringLiteral("inviteSheet"));
    // Reads chat_, not the parameter, which was moved from. The names left out are those at the
    // time the sheet opened; later arrivals aren't taken off the list.
    picker_ = new PeoplePicker(buddies, GroupChatRules::inChat(chat_), this);
    addBlock(picker_);
}

void GroupChatInviteSheet::confirm() {
    const std::vector<std::string> names = picker_->names();
    // Without names no request would go out and no answer would come to finish the press, so it
    // ends here with the sheet open.
    if (names.empty()) {
        return;
    }
    // One count and one list of refusals per press, shared by its answers.
    struct Press {
        std::size_t waiting;
        std::vector<Sentence> refusals;
    };
    // Held by the callbacks together, so it lives until the last answer even if the sheet is gone.
    // A second press gets its own count and doesn't mix with the first.
    auto press = std::make_shared<Press>(Press{names.size(), {}});
    const QPointer<GroupChatInviteSheet> self(this);
    for (const std::string& name : names) {
        chats_.inviteToGroupChat(chat_.id, name,
                                 [self, press](const Answer<std::optional<GroupChat>>& answer) {
                                     if (const Sentence* refusal = refusalOf(answer)) {
                                         press->refusals.push_back(*refusal);
                                     }
                                     // The count must go down for each answer, also after the
                                     // sheet closed, so it stands first in the condition. With
                                     // three names it goes 2, 1, 0, and only the third answer goes
                                     // on to close the sheet or show the errors.
                                     if (--press->waiting > 0 || !self) {
                                         return;
                                     }
                                     if (press->refusals.empty()) {
                                         self->accept();
                                     } else {
                                         // One refusal is enough to keep the sheet open, though
                                         // the other invitations may have gone through.
                                         self->showError(GroupChatRules::joinedRefusals(press->refusals));
                                     }
                                 });
    }
}

// Rename.

GroupChatRenameSheet::GroupChatRenameSheet(GroupChats& chats, GroupChat chat, QWidget* parent)
    : GroupChatSheet("Rename Group Chat", QStringLiteral("Rename"), 360, parent), chats_(chats),
      chat_(std::move(chat)) {
    setObjectName(QStringLiteral("renameSheet"));
    name_ = new QLineEdit(this);
    PrefilledField::prefill(*name_, chat_.name);
    name_->setObjectName(QStringLiteral("chatName"));
    name_->setPlaceholderText(QStringLiteral("Leave empty to show everyone's names"));
    addBlock(name_);
}

void GroupChatRenameSheet::confirm() {
    const QPointer<GroupChatRenameSheet> self(this);
    // Sent even when empty, which is how a chat gives up its name and goes back to showing
    // everyone's. A name of blanks only counts as empty too.
    chats_.renameGroupChat(chat_.id, unicode::trimmedBlanks(PrefilledField::text(*name_).toStdString()),
                           [self](const Answer<std::optional<GroupChat>>& answer) {
                               // Unlike starting a chat, a rename has no effects beyond the sheet,
                               // so a late answer is simply dropped.
                               if (!self) {
                                   return;
                               }
                               if (const Sentence* refusal = refusalOf(answer)) {
                                   self->showError(*refusal);
                               } else {
                                   self->accept();
                               }
                           });
}

} // namespace velmorin
