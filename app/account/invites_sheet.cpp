/*
 * Shows the member's invites and lets them make, copy or cancel one. The account holds the list:
 * the sheet asks for it when shown, and its buttons only send requests. Each myInvitesChanged
 * leads to showInvites(), which rebuilds the rows from the account's current list, so the sheet
 * keeps no list of its own. What it does keep is the code last copied, which must outlive the
 * rows.
 */
#include "app/account/invites_sheet.hpp"

#include "app/account/account_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/session_state.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr int invitesSheetWidth = 460;

} // namespace

// rows_ and list_ stay null until the scroll area is built, so showInvites(), which uses both, may
// be called only after that.
InvitesSheet::InvitesSheet(Account& account, QWidget* parent)
    : QDialog(parent), account_(account), waiting_(new QWidget), content_(new QWidget),
      allowance_(new QLabel), make_(new QPushButton(QStringLiteral("Make an Invite"))), rows_(nullptr),
      empty_(new QLabel(QStringLiteral("Invites you make show up here."))), list_(nullptr),
      error_(SheetLook::errorLine()) {
    QVBoxLayout* column = SheetLook::sheetColumn(
        *this, {"invitesSheet", "Invite a Friend", invitesSheetWidth, 12, TextRole::headline});
    QLabel* about = SheetLook::wrappingLabel(
        SheetLook::ComposedWords(
            QStringLiteral("Velmorin grows by invitation. Each invite lets one person sign up within ") +
            QString::number(MemberInvite::lifetimeDays) +
            QStringLiteral(
                " days, and you'll show as the one who invited them. Only invite people you know.")),
        TextRole::caption);
    about->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(about);

    waiting_->setObjectName("waiting");
    LeastSize::atLeast(*waiting_, {0, 80});
    auto* spin = new QHBoxLayout(waiting_);
    spin->addWidget(new BusySpinner(24), 0, Qt::AlignCenter);
    column->addWidget(waiting_);

    content_->setObjectName("invites");
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(12);
    auto* allowanceRow = new QHBoxLayout;
    allowance_->setObjectName("allowance");
    allowance_->setWordWrap(true);
    allowanceRow->addWidget(allowance_, 1);
    make_->setObjectName("makeInvite");
    // Buttons in a dialog are auto-default, and Return would press this one while it has focus.
    // Turned off here and on the row buttons, so Return stays with Done, the default.
    make_->setAutoDefault(false);
    allowanceRow->addWidget(make_);
    inner->addLayout(allowanceRow);
    auto* scroller = new QScrollArea;
    scroller->setObjectName("inviteList");
    LeastSize::atLeast(*scroller, {0, 160});
    // Lets the holder take the scroller's width and grow with the rows as they are rebuilt.
    scroller->setWidgetResizable(true);
    auto* rowsHolder = new QWidget;
    rows_ = new QVBoxLayout(rowsHolder);
    scroller->setWidget(rowsHolder);
    list_ = scroller;
    inner->addWidget(list_);
    empty_->setObjectName("noInvites");
    empty_->setAlignment(Qt::AlignCenter);
    LeastSize::atLeast(*empty_, {0, 60});
    empty_->setForegroundRole(QPalette::PlaceholderText);
    inner->addWidget(empty_);
    column->addWidget(content_);
    column->addWidget(error_);

    QPushButton* done = SheetLook::addDoneRow(*this, *column);

    connect(make_, &QPushButton::clicked, this, [this] {
        // Clears the last attempt's error before the new request goes out.
        SheetLook::showError(*error_, std::nullopt);
        // The sheet may be gone when the answer comes; the guarded pointer then reads null. The
        // callback deals only with the error, as a new invite shows up through myInvitesChanged.
        QPointer<InvitesSheet> self(this);
        account_.createInvite([self](const std::optional<Sentence>& error) {
            if (self) {
                SheetLook::showError(*self->error_, error);
            }
        });
    });
    connect(&account_, &Account::myInvitesChanged, this, &InvitesSheet::showInvites);
    // Draws at once what the account already holds, or the spinner when it has no list yet.
    showInvites();
    done->setDefault(true);
}

void InvitesSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loads on every showing, so a list from an earlier visit stays in view until a newer one
    // replaces it.
    account_.loadInvites();
}

// Tells three states apart: no list yet shows only the spinner, an empty list shows the hint in
// place of the scroller, and a list with entries shows the rows. The early return leaves old rows
// in place, but hidden along with content_.
void InvitesSheet::showInvites() {
    const std::optional<MyInvites>& mine = account_.myInvites();
    waiting_->setVisible(!mine);
    content_->setVisible(mine.has_value());
    if (!mine) {
        return;
    }
    allowance_->setText(qs(AccountRules::allowanceText(mine->remaining, mine->refillsAt)));
    // Only a remaining count of exactly 0 turns the button off; anything else leaves it on.
    make_->setEnabled(mine->remaining != 0);
    list_->setVisible(!mine->list.empty());
    empty_->setVisible(mine->list.empty());
    // Also takes away the stretch added at the end of the last pass; without clearing, each change
    // would add the whole list again below the old one.
    SheetLook::clear(*rows_);
    for (const MemberInvite& invite : mine->list) {
        auto* row = new QWidget;
        row->setObjectName(qs("invite:" + invite.code));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        // A code is a word: a longer one from the server ends in an ellipsis, and copies whole.
        auto* code = new QLabel;
        code->setObjectName("code");
        code->setTextFormat(Qt::PlainText);
        PlainByDefault::setCutText(*code, qs(invite.code), OutsideText::Shape::line, OutsideText::wordBounds);
        code->setFont(TextStyles::monospaced(TextStyles::font(TextRole::body).pixelSize()));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(code);
        QLabel* detail = SheetLook::sentenceLabel(AccountRules::inviteDetail(invite), TextRole::caption);
        detail->setObjectName("detail");
        detail->setForegroundRole(QPalette::PlaceholderText);
        lines->addWidget(detail);
        line->addLayout(lines, 1);
        // An invite the rules offer no buttons for still gets its row, with code and detail only.
        if (AccountRules::offersInviteButtons(invite)) {
            // "Copied" wins over the other two labels. It goes by the code, not the button, since
            // the buttons are made anew each time, and it stays until another row's code is
            // copied.
            auto* copy =
                new QPushButton(copied_ == invite.code ? QStringLiteral("Copied")
                                                       : (invite.link ? QStringLiteral("Copy Link")
                                                                      : QStringLiteral("Copy Code")));
            copy->setObjectName("copy");
            copy->setAutoDefault(false);
            copy->setToolTip(invite.link
                                 ? OutsideText::shownSentence(Sentence::of("Copies %1", {*invite.link}))
                                 : QStringLiteral("Copies the code; they enter it when they sign up"));
            // Meant to be passed on: the ordinary clipboard.
            connect(copy, &QPushButton::clicked, this, [this, invite] {
                QApplication::clipboard()->setText(qs(invite.link.value_or(invite.code)));
                // Set before showInvites(), which reads it to relabel this row and to take
                // "Copied" off the one before.
                copied_ = invite.code;
                showInvites();
            });
            line->addWidget(copy);
            auto* cancel = new QPushButton(QStringLiteral("Cancel"));
            cancel->setObjectName("cancelInvite");
            cancel->setAutoDefault(false);
            cancel->setToolTip(
                QStringLiteral("Stops it from working. It doesn't come back to this month's invites."));
            // The click only sends the request; the row changes when the account reports a new
            // list.
            connect(cancel, &QPushButton::clicked, this,
                    [this, code = invite.code] { account_.cancelInvite(code); });
            line->addWidget(cancel);
        }
        rows_->addWidget(row);
    }
    // Takes up the spare height, so a few rows sit together at the top and aren't spread over the
    // scroller.
    rows_->addStretch(1);
}

} // namespace velmorin
