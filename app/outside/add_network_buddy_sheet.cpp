/*
 * Asks for a screen name and, where there are groups, a group, then hands both to the connection's
 * addBuddy. The group list is filled once in the constructor, while the preselected group is
 * worked out afresh in showEvent, so chosen_ stays empty until the sheet is first shown. The grey
 * state of Add and the check inside add() ask the same rule, so the button and the action agree.
 * The connection is held weakly and tested before each use after construction, since it can be
 * destroyed while the sheet is open.
 */
#include "app/outside/add_network_buddy_sheet.hpp"

#include "app/outside/network_badge.hpp"
#include "app/outside/network_window_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/outside/network_connection.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

AddNetworkBuddySheet::AddNetworkBuddySheet(NetworkConnection& network,
                                           std::optional<std::string> initialGroup, QWidget* parent)
    : QDialog(parent), network_(&network), initialGroup_(std::move(initialGroup)), name_(new QLineEdit),
      add_(new QPushButton(QStringLiteral("Add"))), failure_(new WrappingLabel) {
    setObjectName(QStringLiteral("addNetworkBuddySheet"));
    setWindowModality(Qt::WindowModal);
    const QString service = qs(network.serviceLabel());
    setWindowTitle(PlainText::title(QStringLiteral("Add a Buddy on ") + service));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    // As tall as its rows in each look's font, 320 points wide: the screen name's field sets the width.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Add a Buddy on ") + service);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    TextStyles::give(*title, TextRole::headline);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new NetworkBadge(service), 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    name_->setObjectName(QStringLiteral("screenName"));
    name_->setPlaceholderText(QStringLiteral("AIM screen name"));
    // The field is 280 wide; with the 20 point margin on either side that makes the sheet 320.
    FaceSizes::hold(*name_, {.fixedWidth = 320 - 2 * 20});
    column->addWidget(name_);

    // Reads the member, not the parameter, which was moved from in the initialiser list. With no
    // names there is no box at all and group_ stays null, which showEvent has to allow for.
    const std::vector<std::string> names = AddNetworkBuddyRules::groupNames(network.groups(), initialGroup_);
    if (!names.empty()) {
        group_ = new QComboBox;
        group_->setObjectName(QStringLiteral("group"));
        for (const std::string& name : names) {
            group_->addItem(qs(name));
        }
        // A pick from the list replaces the preselected spelling.
        connect(group_, &QComboBox::activated, this,
                [this](int index) { chosen_ = group_->itemText(index).toStdString(); });
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Group"), group_);
        column->addLayout(form);
    }

    notYet_ = GreyReason::line();
    notYet_->setObjectName(QStringLiteral("notYet"));
    column->addWidget(notYet_);

    failure_->setObjectName(QStringLiteral("addFailure"));
    failure_->setWordWrap(true);
    failure_->hide();
    column->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused Cancel would then
    // take the Return key from Add.
    cancel->setAutoDefault(false);
    add_->setObjectName(QStringLiteral("add"));
    add_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add_);
    column->addLayout(buttons);
    // Run once by hand below, because textChanged fires only on a change and the empty field needs
    // its button state from the start. It writes to notYet_, so that line must exist by then.
    const auto refreshAdd = [this] {
        const auto why = AddNetworkBuddyRules::notYet(name_->text());
        GreyReason::apply(*add_, *notYet_, why ? std::optional(Sentence::words(*why)) : std::nullopt);
    };
    connect(name_, &QLineEdit::textChanged, this, refreshAdd);
    refreshAdd();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &AddNetworkBuddySheet::add);
}

std::string AddNetworkBuddySheet::group() const {
    return chosen_;
}

void AddNetworkBuddySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing starts from the default group, whatever was picked before.
    if (network_ != nullptr) {
        chosen_ = AddNetworkBuddyRules::defaultGroup(network_->groups(), initialGroup_);
        if (group_ != nullptr) {
            // MatchFixedString ignores case, so a chosen "friends" selects an entry "Friends".
            // Selecting by index does not emit activated, so chosen_ keeps its own spelling until
            // the member picks. No match gives -1, which leaves the box with nothing selected.
            const int index = group_->findText(qs(chosen_), Qt::MatchFixedString);
            group_->setCurrentIndex(index);
        }
    }
}

void AddNetworkBuddySheet::add() {
    if (AddNetworkBuddyRules::notYet(name_->text())) {
        return;
    }
    // Sent as typed: the session and the server decide what a name is.
    const std::optional<Sentence> failed =
        network_ != nullptr
            ? network_->addBuddy(name_->text().toStdString(), AddNetworkBuddyRules::groupToSend(chosen_))
            : std::optional(Sentence::words(std::string(NetworkIMRules::goneText)));
    // A sentence means the add did not go, either because addBuddy said so or because the
    // connection is gone; the sheet then stays open with the typed name intact. An empty result
    // closes it.
    if (failed) {
        FailureLine::show(*failure_, *failed);
        return;
    }
    accept();
}

} // namespace velmorin
