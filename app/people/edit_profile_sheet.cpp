/*
 * Shows the member's own profile for editing and sends two separate changes to the account: a new
 * screen name, and the rest of the profile. The constructor builds the fields, joins the signals,
 * fills the form from the profile the buddy list holds and then asks for it to be loaded. Only the
 * first profile to arrive fills the form; later ones only refresh what depends on them. renaming_
 * and saving_ mark a request under way, and update() turns them and the fields into button texts,
 * reasons and the counter. Both requests finish in a completion that first checks that the sheet
 * still exists.
 */
#include "app/people/edit_profile_sheet.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/country_picker.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/controls/wrapping_check_box.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// The label is made without a parent; adding it to the sheet's layouts gives it one, and with that
// an owner.
QLabel* caption(const QString& words, const QString& name) {
    auto* label = new WrappingLabel(words);
    label->setObjectName(name);
    TextStyles::give(*label, TextRole::caption);
    return label;
}

} // namespace

EditProfileSheet::EditProfileSheet(Account& account, BuddyList& buddyList, QWidget* parent, Clock now)
    : QDialog(parent), account_(account), buddyList_(buddyList),
      now_(now ? std::move(now) : Clock([] { return ScreenClock::now(); })) {
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* column = EncryptionLook::sheetColumn(
        *this, {"editProfileSheet", "Edit My Profile", 420, 12, TextRole::headline});

    auto* nameBox = new QFrame;
    nameBox->setFrameShape(QFrame::StyledPanel);
    auto* nameColumn = new QVBoxLayout(nameBox);
    nameColumn->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    newName_ = new QLineEdit(qs(account_.screenName()));
    newName_->setObjectName(QStringLiteral("screenName"));
    newName_->setAccessibleName(QStringLiteral("Screen name"));
    newName_->setPlaceholderText(QStringLiteral("Screen name"));
    nameRow->addWidget(newName_, 1);
    renameButton_ = new QPushButton(QStringLiteral("Change Screen Name"));
    renameButton_->setObjectName(QStringLiteral("changeScreenName"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would then take over
    // the Enter key when focused. Turning that off here and on Cancel leaves Enter to Save.
    renameButton_->setAutoDefault(false);
    connect(renameButton_, &QPushButton::clicked, this, &EditProfileSheet::rename);
    nameRow->addWidget(renameButton_);
    nameColumn->addLayout(nameRow);
    renameNotYet_ = GreyReason::line();
    nameColumn->addWidget(renameNotYet_);
    auto* explanation =
        caption(QStringLiteral("Your Vel # never changes, and your buddies keep you on their lists. Changing "
                               "only capitalization is always free; other changes are limited, and your old "
                               "name stays reserved for you for a while and is listed on your profile."),
                QStringLiteral("renameExplanation"));
    explanation->setForegroundRole(QPalette::PlaceholderText);
    nameColumn->addWidget(explanation);
    renameMessage_ = caption(QString(), QStringLiteral("renameMessage"));
    renameMessage_->hide();
    nameColumn->addWidget(renameMessage_);
    column->addWidget(nameBox);

    // Kept as a member because update() shows and hides the badge row through the layout.
    auto* form = form_ = new QFormLayout;
    location_ = new QLineEdit;
    location_->setObjectName(QStringLiteral("location"));
    location_->setPlaceholderText(QStringLiteral("e.g. Corkhollow Labs"));
    form->addRow(QStringLiteral("Location"), location_);
    country_ = new CountryPicker(QStringLiteral("Country"), QStringLiteral("Don't show"));
    country_->setObjectName(QStringLiteral("country"));
    form->addRow(country_->title(), country_);
    interests_ = new QLineEdit;
    interests_->setObjectName(QStringLiteral("interests"));
    interests_->setPlaceholderText(QStringLiteral("BBSes, chiptunes, puzzle games"));
    form->addRow(QStringLiteral("Interests"), interests_);
    // The switches' words wrap within the sheet's width: the longest would widen it by a third.
    auto toggle = [&](const QString& words, const QString& name, const QString& help = {}) {
        auto* toggle = new WrappingCheckBox(words);
        toggle->setToolTip(help);
        // The form's row holds the wrapping widget, while the caller gets the check box inside it,
        // since that is what fill() sets and form() reads.
        QCheckBox* box = &toggle->box();
        box->setObjectName(name);
        form->addRow(QString(), toggle);
        return box;
    };
    showLastSeen_ =
        toggle(QStringLiteral("Show others when I was last online"), QStringLiteral("showLastSeen"));
    // Until a profile arrives this switch and the White Pages one are on and the other two off,
    // the same as the defaults of an empty form.
    showLastSeen_->setChecked(true);
    searchable_ = toggle(QStringLiteral("List me in the White Pages"), QStringLiteral("searchable"));
    searchable_->setChecked(true);
    randomChat_ =
        toggle(QStringLiteral("Available for Random Chat"), QStringLiteral("randomChat"),
               QStringLiteral("Lets people you don't know yet be matched with you and message you."));
    hideFormerNames_ = toggle(QStringLiteral("Hide my former names from people who don't have me as a buddy"),
                              QStringLiteral("hideFormerNames"));
    badgeDays_ = new QComboBox;
    badgeDays_->setObjectName(QStringLiteral("badgeDays"));
    // Each item carries its number of days as data. fill() finds the item by that number and
    // form() reads it back, so the words can change freely but the numbers are what is saved.
    badgeDays_->addItem(QStringLiteral("1 week"), 7);
    badgeDays_->addItem(QStringLiteral("2 weeks"), 14);
    badgeDays_->addItem(QStringLiteral("3 weeks"), 21);
    badgeDays_->setToolTip(QStringLiteral("So people know to say hi while you're new."));
    badgeDays_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The box sits in a widget of its own with a stretch behind it, so it keeps the width of its
    // content and the row can be hidden as one.
    badgeRow_ = new QWidget;
    auto* badgeLine = new QHBoxLayout(badgeRow_);
    badgeLine->setContentsMargins(0, 0, 0, 0);
    badgeLine->addWidget(badgeDays_);
    badgeLine->addStretch();
    form->addRow(QStringLiteral("Show \u201Cnew here\u201D for"), badgeRow_);
    column->addLayout(form);

    auto* aboutLabel = new QLabel(QStringLiteral("About me"));
    column->addWidget(aboutLabel);
    about_ = new ExactPlainTextEdit;
    about_->setObjectName(QStringLiteral("about"));
    TextStyles::give(*about_, TextRole::body);
    LeastSize::atLeast(*about_, {0, 110});
    column->addWidget(about_);
    auto* counts = new QHBoxLayout;
    aboutCount_ = new QLabel;
    aboutCount_->setObjectName(QStringLiteral("aboutCount"));
    TextStyles::give(*aboutCount_, TextRole::caption);
    counts->addWidget(aboutCount_);
    auto* hint = new QLabel(QStringLiteral("Separate interests with commas (up to ") +
                            QString::number(Profile::maximumInterests) + QStringLiteral(")."));
    TextStyles::give(*hint, TextRole::caption);
    hint->setForegroundRole(QPalette::PlaceholderText);
    counts->addWidget(hint);
    counts->addStretch();
    column->addLayout(counts);
    error_ = caption(QString(), QStringLiteral("saveError"));
    PaletteRules::ink(*error_, &Theme::destructive);
    error_->hide();
    column->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    saveButton_ = new QPushButton(QStringLiteral("Save"));
    saveButton_->setObjectName(QStringLiteral("save"));
    // Enter presses this button, also from the one-line fields.
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &EditProfileSheet::save);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);
    // Under the buttons, where it takes no width from the sheet.
    saveNotYet_ = GreyReason::line();
    saveNotYet_->setAlignment(Qt::AlignTrailing);
    column->addWidget(saveNotYet_);

    // The signals are joined before the first fill, so setting the about text there already runs
    // update(). The call after the fill is still needed for when there is no profile yet and no
    // text changes.
    connect(newName_, &QLineEdit::textChanged, this, &EditProfileSheet::update);
    connect(about_, &QPlainTextEdit::textChanged, this, &EditProfileSheet::update);
    // The current name decides both whether the typed one is new and which profile is the member's
    // own, so a change of it has to be weighed again.
    connect(&account_, &Account::screenNameChanged, this, &EditProfileSheet::update);
    // fill() does nothing after its first success, but update() must run each time, because the
    // badge rule reads the newest profile.
    const auto refill = [this] {
        fill(myProfile());
        update();
    };
    connect(&buddyList_, &BuddyList::profilesChanged, this, refill);
    connect(&buddyList_, &BuddyList::profileChanged, this, [this, refill](const std::string& key) {
        // Profiles are kept under lowercased names, so the member's name is lowercased before it
        // is compared; changes to other people's profiles are passed over.
        if (key == unicode::lowercased(account_.screenName())) {
            refill();
        }
    });
    fill(myProfile());
    update();
    // Asked for last, when the signals are joined and the fields exist, so that whenever the
    // profile comes it finds the sheet ready for it.
    buddyList_.loadProfile(account_.screenName());
}

// The result points into the buddy list's own profiles, so it is to be used at once and not kept
// over a change of them. It is null while the member's profile isn't there, which fill() and the
// badge rule both accept.
const Profile* EditProfileSheet::myProfile() const {
    const auto& profiles = buddyList_.profiles();
    const auto found = profiles.find(unicode::lowercased(account_.screenName()));
    return found != profiles.end() ? &found->second : nullptr;
}

void EditProfileSheet::fill(const Profile* profile) {
    // The form is filled once, so a profile that arrives later can't overwrite what the user has
    // typed since. A null profile leaves loaded_ unset, and the next one still gets its turn.
    if (loaded_ || profile == nullptr) {
        return;
    }
    loaded_ = true;
    const EditProfileRules::Form form = EditProfileRules::from(*profile);
    about_->setExactText(qs(form.about));
    PrefilledField::prefill(*location_, qs(form.location));
    interests_->setText(qs(form.interests));
    showLastSeen_->setChecked(form.showLastSeen);
    searchable_->setChecked(form.searchable);
    randomChat_->setChecked(form.randomChat);
    hideFormerNames_->setChecked(form.hideFormerNames);
    country_->setSelection(form.country);
    // The number is looked up as an int because the items store ints. A profile with 14 days
    // selects the second item; one with 10 finds none, gets -1 and falls back to the first, one
    // week.
    const int days = badgeDays_->findData(QVariant::fromValue(static_cast<int>(form.badgeDays)));
    badgeDays_->setCurrentIndex(days < 0 ? 0 : days);
}

// The about text and the location are read through the counterparts of the calls that filled them
// in fill(), so the two have to be changed together.
EditProfileRules::Form EditProfileSheet::form() const {
    return {.about = about_->exactText().toStdString(),
            .location = PrefilledField::text(*location_).toStdString(),
            .interests = interests_->text().toStdString(),
            .showLastSeen = showLastSeen_->isChecked(),
            .searchable = searchable_->isChecked(),
            .randomChat = randomChat_->isChecked(),
            .hideFormerNames = hideFormerNames_->isChecked(),
            .country = country_->selection(),
            .badgeDays = badgeDays_->currentData().toInt()};
}

void EditProfileSheet::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible) {
        // Showing a dialog focuses its first field, and a line edit focused that way selects all
        // its text, so that the first key would replace the screen name. The selection is made
        // while the dialog is being shown, hence the call comes after the base class's.
        newName_->deselect();
    }
}

// Brings the buttons, their reasons, the counter and the badge row in line with the fields and the
// two flags. It has to be called after each change of renaming_ or saving_, since nothing else
// watches them. The name hides QWidget's own update(), so a plain call in this class does this
// work and doesn't ask for a repaint.
void EditProfileSheet::update() {
    // Read once, so that the counter, its colour and the reason under Save all judge the same
    // text.
    const std::string about = about_->exactText().toStdString();
    renameButton_->setText(renaming_ ? QStringLiteral("Changing\u2026")
                                     : QStringLiteral("Change Screen Name"));
    GreyReason::apply(
        *renameButton_, *renameNotYet_,
        EditProfileRules::renameNotYet(newName_->text().toStdString(), account_.screenName(), renaming_));
    aboutCount_->setText(qs(EditProfileRules::aboutCount(about)));
    PaletteRules::ink(*aboutCount_, EditProfileRules::aboutTooLong(about)
                                        ? PaletteRules::Rule(&Theme::destructive)
                                        : PaletteRules::Rule(&PaletteRules::secondary));
    saveButton_->setText(saving_ ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    GreyReason::apply(*saveButton_, *saveNotYet_, EditProfileRules::saveNotYet(about, saving_));
    // Hides the row's caption together with its box. The rule is asked again each time because the
    // profile may only now have arrived, or the three weeks may have run out while the sheet was
    // open.
    form_->setRowVisible(badgeRow_, EditProfileRules::badgeRule(myProfile(), now_()));
}

void EditProfileSheet::rename() {
    // Set before update(), which greys the button and changes its words, so a second rename can't
    // be started from it while this one runs. The message of an earlier try is hidden for the same
    // reason: it would seem to belong to this one.
    renaming_ = true;
    renameMessage_->hide();
    update();
    // The sheet can be closed before the answer comes; the guarded pointer then turns null and the
    // completion leaves without touching it.
    QPointer<EditProfileSheet> self(this);
    account_.changeScreenName(
        unicode::trimmedBlanks(newName_->text().toStdString()), [self](const std::optional<Sentence>& error) {
            if (!self) {
                return;
            }
            // Cleared on failure as well as on success, so the button can be used again either
            // way.
            self->renaming_ = false;
            self->update();
            // Holds its own guarded pointer because it is copied into the timer's function below
            // and may run on a later turn, when the sheet could be gone.
            auto show = [self](const Sentence& message, bool success) {
                if (!self) {
                    return;
                }
                PlainByDefault::setMixedText(*self->renameMessage_, message);
                // Given as a rule that picks the colour from the palette around it, not as one
                // fixed colour.
                PaletteRules::ink(*self->renameMessage_, [success](const QPalette& around) {
                    return success ? Theme::green(around) : Theme::destructive(around);
                });
                self->renameMessage_->show();
            };
            if (error) {
                show(*error, false);
                return;
            }
            // The session applies the new name after this completion: read it on the next turn.
            QTimer::singleShot(0, self, [self, show] {
                if (self) {
                    show(EditProfileRules::renamed(self->account_.screenName()), true);
                }
            });
        });
}

// Follows the same course as rename(): the flag goes up, the old error is hidden, update() greys
// Save, and the completion lowers the flag again before it looks at the outcome.
void EditProfileSheet::save() {
    saving_ = true;
    error_->hide();
    update();
    QPointer<EditProfileSheet> self(this);
    // The draft is taken from the fields at the moment of pressing. The badge rule is worked out
    // afresh here and not read from the row's visibility, so an account that has just passed three
    // weeks sends no badge length.
    account_.saveProfile(EditProfileRules::draft(form(), EditProfileRules::badgeRule(myProfile(), now_())),
                         [self](const std::optional<Sentence>& error) {
                             if (!self) {
                                 return;
                             }
                             self->saving_ = false;
                             self->update();
                             // A failure leaves the sheet open with all fields as they are, so the
                             // user can try again; only a success closes it.
                             if (error) {
                                 FailureLine::show(*self->error_, error);
                                 return;
                             }
                             self->accept();
                         });
}

} // namespace velmorin
