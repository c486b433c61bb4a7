/*
 * Builds the detail view of one member: a header with badges, a grid of facts and a group of
 * actions. It is laid out once, in the constructor, from the member's record, and
 * `MemberDetailRules` decides which buttons appear and which are grey. The buttons do no work
 * themselves: each click calls `act` or `ask` on the pane. The typed reason and the invite
 * allowance live in the pane's `inputs()`, so a detail built anew starts from what was already
 * entered.
 */
#include "app/admin/member_detail.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/member_detail_rules.hpp"
#include "app/admin/members_pane.hpp"
#include "app/admin/members_pane_rules.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmorin {
namespace {

using Act = MemberDetailRules::Act;
using MembersPaneRules::Tone;

// Made without a parent; the row it is added to takes ownership. The object name is a fixed handle
// that doesn't change with the title.
QPushButton* button(const QString& title, const char* name) {
    auto* made = new QPushButton(title);
    made->setObjectName(name);
    return made;
}

} // namespace

// Works from the palette passed in, so the same tone can differ between a light and a dark one.
QColor toneColor(Tone tone, const QPalette& palette) {
    switch (tone) {
    case Tone::secondary:
        return palette.color(QPalette::PlaceholderText);
    case Tone::orange:
        return AdminLook::orange(palette);
    case Tone::green:
        return AdminLook::green(palette);
    case Tone::purple:
        return Theme::purple(palette);
    case Tone::red:
        return AdminLook::destructive(palette);
    }
    // The switch has no default, which lets a compiler point out a tone added later without a
    // case; until it has one, such a tone gets the ordinary text colour.
    return palette.color(QPalette::Text);
}

// Returns a widget without a parent, which the caller has to place. A member without badges still
// gets a row, just an empty one. `pointScale` is relative to the label's own font, so 0.95 makes
// it slightly smaller.
QWidget* memberBadges(const AdminMember& member, double pointScale) {
    auto* row = new QWidget;
    row->setObjectName("badges");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    for (const MembersPaneRules::Badge& badge : MembersPaneRules::badges(member)) {
        QLabel* label = AdminLook::text(badge.text);
        label->setObjectName("badge");
        QFont font = label->font();
        font = TextStyles::scaled(font, pointScale);
        label->setFont(font);
        // The tone is captured by value because `badge` is gone once the loop moves on, while the
        // colour may be worked out again for another palette.
        AdminLook::makeColored(
            *label, [tone = badge.tone](const QPalette& palette) { return toneColor(tone, palette); });
        line->addWidget(label);
    }
    // Takes up the spare width so the badges stay together at the left.
    line->addStretch(1);
    return row;
}

// The three builders read `member_` and `pane_`, so both are set before the body runs. The account
// number and `resetAllowance` matter only during building and are passed straight to `actions`.
AdminMemberDetail::AdminMemberDetail(const AdminMember& member, AdminMembersPane& pane,
                                     std::optional<int64_t> accountNumber, bool resetAllowance,
                                     QWidget* parent)
    : QWidget(parent), member_(member), pane_(pane) {
    setObjectName("memberDetail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(header());
    column->addWidget(facts());
    column->addWidget(actions(accountNumber, resetAllowance));
    column->addStretch(1);
}

QWidget* AdminMemberDetail::header() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* avatar = AdminLook::text(std::string());
    PlainByDefault::setShownText(*avatar, AdminLook::avatar(member_.avatar));
    QFont big = avatar->font();
    // A fixed size, unlike the name below, which is scaled from its label's font: 13 points become
    // 18.2.
    big.setPointSizeF(30);
    avatar->setFont(big);
    avatar->setWordWrap(false);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    // The name is the member's own text, so it goes in as outside words rather than as part of the
    // interface's wording.
    QLabel* name = AdminLook::text(Sentence::outside(member_.name));
    name->setObjectName("name");
    QFont bold = name->font();
    bold = TextStyles::scaled(bold, 1.4);
    bold.setBold(true);
    name->setFont(bold);
    title->addWidget(name);
    QLabel* number = AdminLook::text(MembersPaneRules::numberText(member_.number));
    number->setForegroundRole(QPalette::PlaceholderText);
    number->setWordWrap(false);
    // Keeps the smaller number at the foot of the larger name instead of centred beside it.
    title->addWidget(number, 0, Qt::AlignBottom);
    title->addStretch(1);
    lines->addLayout(title);
    lines->addWidget(memberBadges(member_, 0.95));
    // The stretch gives spare width to the text, so the avatar keeps its own.
    row->addLayout(lines, 1);
    return box;
}

// Installs the grid on the caller's widget, which then owns it. A widget holds one layout, so call
// this once for each box. The second column stretches, leaving the labels only the width they
// need.
QGridLayout* factGrid(QWidget& box) {
    box.setObjectName("facts");
    auto* grid = new QGridLayout(&box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    return grid;
}

void addFact(QGridLayout& grid, const std::string& label, QWidget* value) {
    QLabel* name = AdminLook::text(label);
    name->setWordWrap(false);
    name->setForegroundRole(QPalette::PlaceholderText);
    // Qt counts one row even in an empty grid, so the first fact lands in row 1, the next in row
    // 2, and so on. Facts therefore appear in the order they are added.
    const int row = grid.rowCount();
    // Aligned to the top so a label stays level with the first line of a value that wraps.
    grid.addWidget(name, row, 0, Qt::AlignTop | Qt::AlignLeft);
    grid.addWidget(value, row, 1, Qt::AlignTop);
}

QWidget* AdminMemberDetail::facts() {
    auto* box = new QWidget;
    QGridLayout* grid = factGrid(*box);
    for (const MemberDetailRules::Row& fact : MemberDetailRules::rows(member_)) {
        QLabel* value = AdminLook::text(fact.value);
        // Named after its label, so a value can be found by the fact it belongs to; two facts with
        // the same label would share a name.
        value->setObjectName(qs("value:" + fact.label));
        // Lets an operator select a value and copy it.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addFact(*grid, fact.label, value);
    }
    return box;
}

// Stacks the reason field, two rows of buttons, the allowance row where the rules ask for it, the
// result and a closing note. `shown` holds the rules' verdict for this member and is read only
// while building, so a change in the member needs a new detail.
QWidget* AdminMemberDetail::actions(std::optional<int64_t> accountNumber, bool resetAllowance) {
    const MemberDetailRules::Buttons shown = MemberDetailRules::buttons(member_, accountNumber);
    auto* group = new QGroupBox(QStringLiteral("Actions"));
    group->setObjectName("actions");
    auto* column = new QVBoxLayout(group);
    column->setSpacing(10);

    // Starts with the reason the pane already holds and writes every edit back, so the pane has
    // the current text when a button calls it.
    auto* reason = new QLineEdit(qs(pane_.inputs().reason));
    reason->setObjectName("reason");
    reason->setPlaceholderText(QStringLiteral("Reason (they see it with kicks, suspensions, and bans)"));
    // The field has no label beside it, and the prompt disappears once something is typed, so
    // assistive tools get the same words as a name.
    reason->setAccessibleName(reason->placeholderText());
    connect(reason, &QLineEdit::textChanged, this,
            [this](const QString& text) { pane_.inputs().reason = text.toStdString(); });
    column->addWidget(reason);

    // The buttons wrap onto another line where the detail is narrow, rather than widen it.
    auto* first = new QWidget;
    first->setObjectName("firstRow");
    auto* firstRow = new FlowLayout(6, first);
    firstRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* notice = button(QStringLiteral("Send Notice\u2026"), "sendNotice");
    connect(notice, &QPushButton::clicked, this, [this] { pane_.ask(MemberDetailRules::Ask::notice); });
    firstRow->addWidget(notice);
    QPushButton* kick = button(QStringLiteral("Sign Off"), "signOff");
    // Made beside its button but added to the column further down, after the whole row.
    QLabel* kickWhy = GreyReason::line();
    kickWhy->setObjectName("signOffWhy");
    GreyReason::apply(*kick, *kickWhy,
                      shown.signOffEnabled ? std::nullopt
                                           : std::optional<std::string_view>(shown.signOffWhy));
    connect(kick, &QPushButton::clicked, this, [this] { pane_.act(Act::kick); });
    firstRow->addWidget(kick);
    QPushButton* suspend = button(QStringLiteral("Suspend\u2026"), "suspend");
    connect(suspend, &QPushButton::clicked, this, [this] { pane_.ask(MemberDetailRules::Ask::suspend); });
    firstRow->addWidget(suspend);
    // Lifting and banning share one place in the row: a member is offered one or the other, never
    // both.
    if (shown.offersLift) {
        QPushButton* lift = button(QStringLiteral("Lift Ban/Suspension"), "unban");
        connect(lift, &QPushButton::clicked, this, [this] { pane_.act(Act::unban); });
        firstRow->addWidget(lift);
    } else {
        QPushButton* ban = button(QStringLiteral("Ban"), "ban");
        // Destructive: drawn in red.
        PaletteRules::role(*ban, QPalette::ButtonText, &AdminLook::destructive);
        connect(ban, &QPushButton::clicked, this, [this] { pane_.act(Act::ban); });
        firstRow->addWidget(ban);
    }
    // Disabling the row disables every button in it, while enabling it doesn't revive a button
    // that was greyed by itself. Sign Off therefore needs both `firstRowEnabled` and
    // `signOffEnabled`.
    first->setEnabled(shown.firstRowEnabled);
    column->addWidget(first);
    // Under its row, where it adds no width.
    column->addWidget(kickWhy);

    // Separate from the first row, so these buttons stay usable when that one is disabled.
    auto* second = new QWidget;
    auto* secondRow = new FlowLayout(6, second);
    secondRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* rename = button(QStringLiteral("Rename\u2026"), "rename");
    connect(rename, &QPushButton::clicked, this, [this] { pane_.ask(MemberDetailRules::Ask::rename); });
    secondRow->addWidget(rename);
    QPushButton* reset = button(QStringLiteral("Reset Password\u2026"), "resetPassword");
    connect(reset, &QPushButton::clicked, this, [this] { pane_.act(Act::resetPassword); });
    secondRow->addWidget(reset);
    if (shown.clearWarning) {
        QPushButton* clear = button(QStringLiteral("Clear Warning"), "clearWarning");
        connect(clear, &QPushButton::clicked, this, [this] { pane_.act(Act::clearWarning); });
        secondRow->addWidget(clear);
    }
    if (shown.testNotification) {
        QPushButton* test = button(QStringLiteral("Send Test Notification"), "testNotification");
        // The rules decide separately whether this button appears and whether it works; the
        // tooltip carries their explanation.
        test->setEnabled(shown.testNotificationEnabled);
        test->setToolTip(qs(shown.testNotificationHelp));
        connect(test, &QPushButton::clicked, this, [this] { pane_.act(Act::testNotification); });
        secondRow->addWidget(test);
    }
    column->addWidget(second);

    if (shown.allowanceRow) {
        // Without the reset, a number the operator has already changed survives the rebuild. This
        // has to come before the stepper and its title, which both read the stored value.
        if (resetAllowance) {
            pane_.inputs().allowance = MemberDetailRules::startingAllowance(member_);
        }
        auto* allowance = new QWidget;
        auto* allowanceRow = new FlowLayout(6, allowance);
        allowanceRow->setContentsMargins(0, 0, 0, 0);
        auto* stepper = new QSpinBox;
        stepper->setObjectName("allowance");
        // The range comes before the value: a spin box starts out with 0 to 99, so an allowance of
        // 100 set first would be cut to 99.
        stepper->setRange(0, 100);
        stepper->setValue(static_cast<int>(pane_.inputs().allowance));
        stepper->setAccessibleName(QStringLiteral("Invites a month"));
        QLabel* title = AdminLook::text(MemberDetailRules::allowanceTitle(pane_.inputs().allowance));
        title->setObjectName("allowanceTitle");
        title->setWordWrap(false);
        // Keeps the stored number and the title in step with the stepper. The Set button passes no
        // number to `act`, so the inputs have to hold it by the time it is clicked.
        connect(stepper, &QSpinBox::valueChanged, this, [this, title](int value) {
            pane_.inputs().allowance = value;
            title->setText(qs(MemberDetailRules::allowanceTitle(value)));
        });
        allowanceRow->addWidget(stepper);
        allowanceRow->addWidget(title);
        QPushButton* set = button(QStringLiteral("Set"), "setAllowance");
        connect(set, &QPushButton::clicked, this, [this] { pane_.act(Act::setAllowance); });
        allowanceRow->addWidget(set);
        if (shown.backToDefault) {
            QPushButton* back = button(qs(MemberDetailRules::backToDefaultTitle()), "defaultAllowance");
            connect(back, &QPushButton::clicked, this, [this] { pane_.act(Act::defaultAllowance); });
            allowanceRow->addWidget(back);
        }
        column->addWidget(allowance);
    }

    // The runner comes from the pane, as the reason and the allowance do; this detail makes none
    // of its own.
    column->addWidget(new AdminResult(pane_.runner(), {}, SecretClipboard::shared()));
    if (shown.ownNote) {
        QLabel* note = AdminLook::caption(std::string(MemberDetailRules::ownNote));
        note->setObjectName("ownNote");
        column->addWidget(note);
    }
    return group;
}

} // namespace velmorin
