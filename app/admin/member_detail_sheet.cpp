/*
 * Builds a window-modal dialog whose middle part depends on the Ask, and reports once to its owner
 * how it was closed. Each edit is written straight into the owner's Inputs, which must therefore
 * outlive the sheet, and for the two text fields follow then updates the confirm button. Cancel,
 * Escape and the confirm button all end in done, which decides whether the dialog may close and
 * then calls the callback.
 */
#include "app/admin/member_detail_sheet.hpp"

#include "app/admin/admin_look.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmorin {
namespace {} // namespace

// The member is copied, so a later selection or reload in the pane can't change whom the sheet is
// about, while the inputs are held by reference. Each field gets its starting value before its
// change signal is connected; otherwise follow could run before confirm_ and notYet_ exist.
MemberAskSheet::MemberAskSheet(MemberDetailRules::Ask ask, const AdminMember& member,
                               MemberDetailRules::Inputs& inputs, Closed closed, QWidget* parent)
    : QDialog(parent), ask_(ask), member_(member), inputs_(inputs), closed_(std::move(closed)) {
    setObjectName("memberAskSheet");
    setWindowModality(Qt::WindowModal);
    FaceSizes::hold(*this, {.fixedWidth = fixedWidth});
    const MemberDetailRules::AskSheet shown = MemberDetailRules::askSheet(ask, member);
    setWindowTitle(PlainText::title(shown.title));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything visible sits in this one widget, buttons included, so memberGone can clear the
    // sheet with a single hide.
    content_ = new QWidget;
    outer->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QLabel* title = AdminLook::text(shown.title);
    title->setObjectName("sheetTitle");
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    column->addWidget(title);

    switch (ask) {
    case MemberDetailRules::Ask::notice: {
        auto* field = new ExactPlainTextEdit;
        field->setExactText(qs(inputs_.noticeText));
        field->setObjectName("noticeText");
        field->setPlaceholderText(QStringLiteral("Message from the operators"));
        field->setAccessibleName(field->placeholderText());
        const int line = field->fontMetrics().lineSpacing();
        // Room for three to six lines of text plus 12 pixels: with a line spacing of 16 that is 60
        // to 108 pixels.
        field->setMinimumHeight(line * 3 + 12);
        field->setMaximumHeight(line * 6 + 12);
        // The text is stored on each change, not on confirming, so a cancelled notice is still
        // there when the sheet is next opened.
        connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
            inputs_.noticeText = field->exactText().toStdString();
            follow();
        });
        column->addWidget(field);
        break;
    }
    case MemberDetailRules::Ask::rename: {
        // The pane puts the member's current name into newName before it builds the sheet, so the
        // operator edits that name and not one left from an earlier rename.
        auto* field = new QLineEdit(qs(inputs_.newName));
        field->setObjectName("newName");
        field->setPlaceholderText(QStringLiteral("New screen name"));
        field->setAccessibleName(field->placeholderText());
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            inputs_.newName = text.toStdString();
            follow();
        });
        column->addWidget(field);
        break;
    }
    case MemberDetailRules::Ask::suspend: {
        auto* row = new QHBoxLayout;
        auto* stepper = new QSpinBox;
        stepper->setObjectName("days");
        // The range has to come before the value: a QSpinBox starts with 0 to 99 and would cut a
        // stored 200 down to 99.
        stepper->setRange(1, 365);
        stepper->setValue(static_cast<int>(inputs_.days));
        stepper->setAccessibleName(QStringLiteral("Days"));
        QLabel* label = AdminLook::text(MemberDetailRules::daysTitle(inputs_.days));
        label->setObjectName("daysTitle");
        // No call to follow here, because a suspension can be confirmed with any number of days.
        connect(stepper, &QSpinBox::valueChanged, this, [this, label](int value) {
            inputs_.days = value;
            label->setText(qs(MemberDetailRules::daysTitle(value)));
        });
        row->addWidget(stepper);
        row->addWidget(label, 1);
        column->addLayout(row);
        break;
    }
    }
    if (shown.note) {
        QLabel* note = AdminLook::caption(*shown.note);
        note->setObjectName("sheetNote");
        column->addWidget(note);
    }

    auto* buttons = new QHBoxLayout;
    notYet_ = GreyReason::line();
    notYet_->setObjectName("notYet");
    buttons->addWidget(notYet_, 10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cancel");
    // Push buttons in a QDialog are auto-default, so a focused Cancel would take Return for
    // itself; with this off, Return stays with the confirm button.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    confirm_ = new QPushButton(qs(shown.confirm));
    confirm_->setObjectName("confirm");
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    // Sets the first state, so a sheet opened with an empty notice is grey before anything is
    // typed. It must come after both the button and the reason line are made.
    follow();
}

// Reads inputs_ and not the field, so a change handler must store its text before calling this.
void MemberAskSheet::follow() {
    GreyReason::apply(*confirm_, *notYet_, MemberDetailRules::confirmNotYet(ask_, inputs_));
}

// The dialog itself stays open but empty. From then on done turns down an accept, while Escape can
// still close it.
void MemberAskSheet::memberGone() {
    content_->hide();
}

// Returning early skips QDialog::done, which leaves the sheet open and the callback uncalled.
void MemberAskSheet::done(int result) {
    // Return in the notice's text field makes a new line; the button sends only while it is enabled.
    if (result == QDialog::Accepted && (!confirm_->isEnabled() || content_->isHidden())) {
        return;
    }
    // The dialog closes before the callback runs. The pane deletes the sheet on close, but Qt
    // defers that to the event loop, so the members used below and by the pane's closeAsk are
    // still alive.
    QDialog::done(result);
    if (!settled_) {
        // Set before the call, so a second done, even one made from within the callback, doesn't
        // report again.
        settled_ = true;
        if (closed_) {
            closed_(result == QDialog::Accepted);
        }
    }
}

} // namespace velmorin
