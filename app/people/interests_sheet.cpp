/*
 * Runs the newcomer's interests dialog around one piece of state, chosen_. A chip click or an
 * added interest replaces chosen_ through InterestsRules, then showChips redraws the chips and
 * both buttons' reasons, and findPeople starts the searches afresh. Each search answer is merged
 * into people_, and showPeople rebuilds the rows from people_, chosen_ and added_. Answers come
 * through callbacks that may outlive the dialog or the choice they were asked for, so they check
 * both before touching anything. Only Done hands the choice to the account.
 */
#include "app/people/interests_sheet.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/people/interest_chip.hpp"
#include "app/people/interests_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "app/widgets/controls/return_key.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr int sheetWidth = 400;

// The look for one chip. Unchosen chips are tinted with a tenth of the window's text colour,
// chosen ones with a somewhat stronger purple.
ChipLook chipLook(bool chosen, const QPalette& palette) {
    QColor purple = Theme::current().purple();
    QColor fill = chosen ? purple : palette.color(QPalette::WindowText);
    fill.setAlphaF(chosen ? 0.18f : 0.1f);
    // A chosen chip's edge is the purple it is tinted with, standing out from the window as the style's
    // edge of the others does.
    const QColor stroke =
        chosen ? ColorMath::readableOn(purple, palette.color(QPalette::Window), ColorMath::edgeContrast + 1)
               : QColor(Qt::transparent);
    return {.font = TextStyles::font(TextRole::callout),
            .horizontalPadding = 10,
            .verticalPadding = 4,
            .fill = fill,
            .stroke = stroke};
}

} // namespace

InterestsSheet::InterestsSheet(BuddyList& buddyList, Account& account, Operators& operators,
                               std::vector<std::string> suggested, QWidget* parent)
    : QDialog(parent), buddyList_(buddyList), account_(account), operators_(operators),
      suggested_(std::move(suggested)) {
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* column = EncryptionLook::sheetColumn(
        *this, {"interestsSheet", "What are you into?", sheetWidth, 12, TextRole::headline});
    auto* intro = EncryptionLook::wrappingLabel(
        "Pick a few, and meet people who like the same things. They go on your profile, and you can "
        "change them any time.",
        TextRole::callout);
    intro->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(intro);
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("interestChips"));
    // Held at the column's width: the chips wrap into rows instead of widening the sheet to one row.
    FaceSizes::hold(*chips_, {.fixedWidth = sheetWidth - 40});
    new FlowLayout(6, chips_);
    column->addWidget(chips_);
    auto* ownRow = new QHBoxLayout;
    own_ = new QLineEdit;
    own_->setObjectName(QStringLiteral("own"));
    own_->setPlaceholderText(QStringLiteral("Something else"));
    // Return adds the interest and goes no further: the sheet's default button would close it.
    ReturnKey::runs(*own_, [this] { addOwn(); });
    ownRow->addWidget(own_, 1);
    add_ = new QPushButton(QStringLiteral("Add"));
    add_->setObjectName(QStringLiteral("addOwn"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would take over the
    // default role from Done when focused.
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &InterestsSheet::addOwn);
    connect(own_, &QLineEdit::textChanged, this, &InterestsSheet::showAddable);
    ownRow->addWidget(add_);
    column->addLayout(ownRow);
    addNotYet_ = GreyReason::line();
    column->addWidget(addNotYet_);
    peopleArea_ = new QWidget;
    peopleArea_->setObjectName(QStringLiteral("people"));
    // A long name wraps in its row rather than widening the sheet.
    FaceSizes::hold(*peopleArea_, {.fixedWidth = sheetWidth - 40});
    peopleColumn_ = new QVBoxLayout(peopleArea_);
    peopleColumn_->setContentsMargins(0, 0, 0, 0);
    peopleColumn_->setSpacing(12);
    column->addWidget(peopleArea_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* skip = new QPushButton(QStringLiteral("Skip"));
    skip->setObjectName(QStringLiteral("skip"));
    skip->setAutoDefault(false);
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(skip);
    done_ = new QPushButton(QStringLiteral("Done"));
    done_->setObjectName(QStringLiteral("done"));
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &InterestsSheet::done);
    buttons->addWidget(done_);
    column->addLayout(buttons);
    // Under the buttons, where it takes no width from the sheet's column.
    doneNotYet_ = GreyReason::line();
    doneNotYet_->setAlignment(Qt::AlignTrailing);
    column->addWidget(doneNotYet_);
    // These come last because showChips also updates Done, Add and their reason lines and reads
    // the text field, all of which have to exist by then. No search is started, as nothing is
    // chosen yet.
    showChips();
    showPeople();
}

// The chips are rebuilt even when ten are chosen and the choice stays as it was: the clicked chip
// is checkable and has already flipped its checked state, which the rebuild sets right again.
void InterestsSheet::toggle(const std::string& interest) {
    chosen_ = InterestsRules::toggle(chosen_, interest);
    showChips();
    findPeople();
}

void InterestsSheet::addOwn() {
    if (auto more = InterestsRules::addOwn(chosen_, own_->text().toStdString())) {
        // Replaced before the field is cleared, since clearing it fires textChanged, and
        // showAddable then reads chosen_. When the interest is refused, the field keeps its text
        // and no search starts.
        chosen_ = std::move(*more);
        own_->clear();
        showChips();
        findPeople();
    }
}

// Sends one search per chosen interest, so at most ten, and lets the answers add up in people_ in
// whatever order they arrive. With nothing chosen no search is sent and the people area stays
// hidden.
void InterestsSheet::findPeople() {
    // Each callback keeps its own copy of the choice, to compare with chosen_ when the answer
    // comes. The comparison includes order: unchoosing the first of two interests and choosing it
    // again makes a different list, and the earlier answers are dropped.
    const std::vector<std::string> snapshot = chosen_;
    // Emptied and redrawn at once, so that people found for the previous choice don't stay on show
    // while the new answers are awaited.
    people_.clear();
    showPeople();
    QPointer<InterestsSheet> self(this);
    for (const std::string& interest : snapshot) {
        buddyList_.searchMembers(
            interest, true, std::nullopt, [self, snapshot](const Answer<BuddyList::SearchPage>& answer) {
                // An answer for an earlier choice is dropped; a refusal adds nobody.
                if (!self || self->chosen_ != snapshot || refusalOf(answer) != nullptr) {
                    return;
                }
                self->people_ = InterestsRules::merge(
                    self->people_, std::get<BuddyList::SearchPage>(answer).members, snapshot,
                    self->account_.screenName(), [&operators = self->operators_](const std::string& name) {
                        return operators.isHost(name);
                    });
                self->showPeople();
            });
    }
}

void InterestsSheet::showChips() {
    QLayout* flow = chips_->layout();
    EncryptionLook::clear(*flow);
    for (const std::string& interest : InterestsRules::choices(suggested_, chosen_)) {
        const bool chosen = std::find(chosen_.begin(), chosen_.end(), interest) != chosen_.end();
        // The chosen state can be captured by value because every change of the choice builds new
        // chips. The palette is read inside the function instead, so a repaint picks up changed
        // colours.
        auto* chip = new InterestChip(
            qs(interest), [chosen, this] { return chipLook(chosen, palette()); }, chips_);
        chip->setCheckable(true);
        chip->setChecked(chosen);
        // Takes a copy of the interest: the list it comes from lives only as long as this loop.
        connect(chip, &QAbstractButton::clicked, this, [this, interest] { toggle(interest); });
        flow->addWidget(chip);
    }
    GreyReason::apply(*done_, *doneNotYet_, InterestsRules::doneNotYet(chosen_));
    // Add depends on the choice as well as on the typed text: choosing a tenth chip, or the very
    // interest that stands in the field, turns it grey.
    showAddable();
}

void InterestsSheet::showAddable() {
    GreyReason::apply(*add_, *addNotYet_, InterestsRules::addNotYet(chosen_, own_->text().toStdString()));
}

// Rebuilds the whole list from people_ rather than changing rows in place. It runs after each
// accepted answer, after each new choice and after an Add in a row.
void InterestsSheet::showPeople() {
    EncryptionLook::clear(*peopleColumn_);
    peopleArea_->setVisible(!people_.empty());
    if (people_.empty()) {
        return;
    }
    auto* heading = new QLabel(QStringLiteral("Online now, into the same things:"));
    TextStyles::give(*heading, TextRole::callout);
    heading->setForegroundRole(QPalette::PlaceholderText);
    peopleColumn_->addWidget(heading);
    // merge has already ranked people_, so the first five are the best matches. The rest stay in
    // people_ and can move up when a later answer is merged.
    const std::size_t shown = std::min(people_.size(), InterestsRules::peopleShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const MemberSummary& member = people_[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("person%1").arg(member.number));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* avatar = new QLabel(qs(member.avatar));
        avatar->setTextFormat(Qt::PlainText);
        line->addWidget(avatar);
        auto* name = new WrappingLabel;
        PlainByDefault::setCutText(*name, member.name, OutsideText::Shape::line, OutsideText::lineBounds);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        QFont semibold = name->font();
        semibold.setWeight(QFont::DemiBold);
        name->setFont(semibold);
        line->addWidget(name, 0);
        if (member.newMember == true) {
            line->addWidget(new NewBadge(BadgeForm::short_));
        }
        auto* interests = new QLabel;
        TextStyles::give(*interests, TextRole::caption);
        interests->setForegroundRole(QPalette::PlaceholderText);
        const QString matching = qs(InterestsRules::matching(member, chosen_));
        // Cut at 140 pixels so that a long list of shared interests leaves room for the name and
        // the button; the tooltip holds it whole.
        interests->setText(interests->fontMetrics().elidedText(matching, Qt::ElideRight, 140));
        interests->setToolTip(matching);
        line->addWidget(interests, 1);
        // added_ lasts as long as the sheet, while the rows don't: someone added under one choice
        // still shows "Added" when a later search finds them again.
        const bool wasAdded = added_.contains(OutsideText::bytes(member.name));
        auto* add = new QPushButton(wasAdded ? QStringLiteral("Added") : QStringLiteral("Add"));
        add->setObjectName(QStringLiteral("add"));
        add->setAutoDefault(false);
        add->setEnabled(!wasAdded);
        // Copies the name, since member refers to an entry of people_, which the next answer
        // replaces.
        connect(add, &QPushButton::clicked, this, [this, name = member.name] {
            buddyList_.addBuddy(OutsideText::bytes(name));
            // Noted before the rows are rebuilt, because showPeople reads added_ to turn this
            // button into a disabled "Added".
            added_.insert(OutsideText::bytes(name));
            showPeople();
        });
        line->addWidget(add);
        peopleColumn_->addWidget(row);
    }
}

void InterestsSheet::done() {
    // The choice is handed over here alone; Skip goes straight to reject and leaves the account's
    // interests untouched.
    account_.saveInterests(chosen_);
    accept();
}

} // namespace velmorin
