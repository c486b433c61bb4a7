#include "app/buddylist/add_buddy_sheet.hpp"

#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/buddylist/buddy_name_rule.hpp"
#include "clientkit/session/models/buddy_list.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

AddBuddySheet::AddBuddySheet(BuddyList& buddies, const std::string& prefill, QWidget* parent)
    : QDialog(parent), buddies_(buddies), name_(new QLineEdit), add_(new QPushButton(QStringLiteral("Add"))) {
    // As tall as its content in every look: a new look's fonts fit it again.
    QVBoxLayout* column =
        SheetLook::sheetColumn(*this, {"addBuddySheet", "Add a Buddy", 300, 12, TextRole::headline});
    name_->setObjectName("buddyName");
    name_->setPlaceholderText(QStringLiteral("Screen name or #"));
    name_->setText(qs(prefill));
    column->addWidget(name_);
    // Why "Add" is grey for a name typed, or none yet: the name rule's words, beside the field.
    QLabel* refusal = GreyReason::line();
    refusal->setObjectName("nameRefusal");
    column->addWidget(refusal);
    if (!buddies_.groups().empty()) {
        group_ = new QComboBox;
        group_->setObjectName("buddyGroup");
        for (const BuddyGroup& group : buddies_.groups()) {
            group_->addItem(OutsideText::sent(group.name));
        }
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Group"), group_);
        column->addLayout(form);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cancel");
    add_->setObjectName("add");
    add_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add_);
    column->addLayout(buttons);
    // Names of every script, as typed; nothing that turns the text round or breaks it.
    const auto update = [this, refusal] {
        const BuddyNameRule::Verdict verdict = BuddyNameRule::judge(name_->text().toStdString());
        const std::optional<std::string> why = BuddyNameRule::refusal(verdict);
        GreyReason::apply(*add_, *refusal, why ? std::optional(Sentence::words(*why)) : std::nullopt);
    };
    connect(name_, &QLineEdit::textChanged, this, update);
    update();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, [this] {
        std::optional<std::string> group;
        if (group_ != nullptr && !group_->currentText().isEmpty()) {
            group = group_->currentText().toStdString();
        }
        // The session trims the name; it is handed over as typed.
        buddies_.addBuddy(name_->text().toStdString(), group);
        accept();
    });
}

} // namespace velmorin
