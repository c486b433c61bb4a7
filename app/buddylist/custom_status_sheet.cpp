/*
 * Lays out the dialog for setting a custom status and passes the result to the account. The
 * constructor builds all the widgets, connects them and fills them from the current status;
 * presets only fill the fields, which the member can still edit. Each change of the text goes
 * through CustomStatusRules::setNotYet, which decides whether "Set" is grey and why. Pressing it
 * runs set(), which turns the fields into one record, stores it and closes the sheet. The account
 * is held by reference and must outlive the sheet.
 */
#include "app/buddylist/custom_status_sheet.hpp"

#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sizes/face_sizes.hpp"

#include "app/appearance/app_style.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/custom_status_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/records/record_texts.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

// The field widgets are made without a parent; adding them to the layouts below hands them to the
// sheet, which then deletes them.
CustomStatusSheet::CustomStatusSheet(Account& account, QWidget* parent, Clock clock)
    : QDialog(parent), account_(account), clock_(std::move(clock)), emoji_(new QLineEdit),
      text_(new QLineEdit), busy_(new QCheckBox(QStringLiteral("Show me as busy"))),
      clearAfter_(new QComboBox), set_(new QPushButton(QStringLiteral("Set"))) {
    // Each function is filled in by itself, so a caller may give only one of them. set() calls
    // both unchecked, and calling an empty std::function throws.
    if (!clock_.now) {
        clock_.now = [] { return QDateTime::currentDateTime(); };
    }
    if (!clock_.zone) {
        clock_.zone = [] { return QTimeZone::systemTimeZone(); };
    }
    // As tall as its content in every look: a new look's fonts fit it again.
    QVBoxLayout* column =
        SheetLook::sheetColumn(*this, {"customStatusSheet", "Set a Status", 440, 12, TextRole::headline});
    auto* about = new QLabel(QStringLiteral(
        "Shown next to your name on everyone's buddy list. You stay available, unlike an away message."));
    about->setWordWrap(true);
    TextStyles::give(*about, TextRole::caption);
    about->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(about);

    auto* presets = new QGridLayout;
    presets->setSpacing(6);
    const auto& list = CustomStatus::presets;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CustomStatus& preset = list[i];
        auto* button = new QPushButton(PlainText::command(shown(preset)));
        button->setObjectName(qs("preset:" + OutsideText::bytes(preset.text)));
        // Its face is the sheet's, so that it follows the look and a skin's surface like the sheet's other
        // buttons; the style keeps its title at its start and a busy preset's mark at its end.
        AppStyle::titleAtStart(*button);
        if (preset.busy == true) {
            // The busy mark's red is the one that reads on the button's face, taken as the face is drawn.
            button->setIcon(Symbols::icon("minus.circle.fill",
                                          [](const QPalette& face) { return Theme::destructive(face); }));
            button->setIconSize(QSize(10, 10));
        }
        // The preset is captured by value, so the handler keeps its own copy. It changes text,
        // emoji and busy mark but leaves the clear-after choice alone, and nothing reaches the
        // account until "Set" is pressed.
        connect(button, &QPushButton::clicked, this, [this, preset] {
            PrefilledField::prefill(*text_, preset.text);
            // A preset without an emoji passes empty words, so that one left from an earlier
            // choice does not stay beside the new text.
            PrefilledField::prefill(*emoji_, preset.emoji.value_or(OutsideWords()));
            busy_->setChecked(preset.busy == true);
        });
        // Fills two columns row by row: index 3 lands in row 1, column 1.
        presets->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    column->addLayout(presets);

    auto* fields = new QHBoxLayout;
    emoji_->setObjectName("statusEmoji");
    emoji_->setPlaceholderText(QStringLiteral("\U0001F642"));
    FaceSizes::hold(*emoji_, {.fixedWidth = 44});
    emoji_->setAlignment(Qt::AlignCenter);
    EmojiPicture::field(*emoji_);
    emoji_->setToolTip(QStringLiteral("An emoji to go with it (optional)"));
    text_->setObjectName("statusText");
    text_->setPlaceholderText(QStringLiteral("What are you up to?"));
    // The limits are the same functions the rules file defines, so the fields and the rules can't
    // drift apart.
    PrefilledField::limit(*emoji_, &CustomStatusRules::emojiField);
    PrefilledField::limit(*text_, &CustomStatusRules::textField);
    fields->addWidget(emoji_);
    fields->addWidget(text_, 1);
    column->addLayout(fields);
    busy_->setObjectName("statusBusy");
    busy_->setToolTip(QStringLiteral("Buddies see a busy mark instead of the usual available one"));
    column->addWidget(busy_);
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(new QLabel(QStringLiteral("Clear after")));
    clearAfter_->setObjectName("clearAfter");
    FaceSizes::hold(*clearAfter_, {.maximumWidth = 260});
    for (ClearAfter choice : CustomStatusRules::clearAfterChoices) {
        // The enum's value travels as the item's data and set() reads it back, so neither the
        // order of the items nor their wording matters to the result.
        clearAfter_->addItem(qs(CustomStatusRules::label(choice)), static_cast<int>(choice));
    }
    clearRow->addWidget(clearAfter_);
    clearRow->addStretch();
    column->addLayout(clearRow);

    auto* buttons = new QHBoxLayout;
    // The button is made only if there is a status to clear when the sheet opens. It sends no
    // value at all, not an empty status, and closes the sheet.
    if (account_.myCustomStatus()) {
        auto* clear = new QPushButton(QStringLiteral("Clear Status"));
        clear->setObjectName("clearStatus");
        connect(clear, &QPushButton::clicked, this, [this] {
            account_.setCustomStatus(std::nullopt);
            accept();
        });
        buttons->addWidget(clear);
    }
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cancel");
    // Rejecting closes the sheet without touching the account, so whatever was typed is dropped.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    set_->setObjectName("set");
    // As the default button it also answers the Enter key in the fields.
    set_->setDefault(true);
    connect(set_, &QPushButton::clicked, this, &CustomStatusSheet::set);
    buttons->addWidget(cancel);
    buttons->addWidget(set_);
    column->addLayout(buttons);
    // Under the buttons, where it takes no width from the sheet.
    QLabel* notYet = GreyReason::line();
    notYet->setAlignment(Qt::AlignTrailing);
    column->addWidget(notYet);

    // Captures the label's pointer by value, since the local variable is gone once the constructor
    // returns. The label itself lives in the sheet, and the connection below ends with the sheet.
    const auto update = [this, notYet] {
        GreyReason::apply(*set_, *notYet,
                          CustomStatusRules::setNotYet(PrefilledField::text(*text_).toStdString()));
    };
    connect(text_, &QLineEdit::textChanged, this, update);
    // Opens on the current status so that it can be edited. The busy mark is optional in the
    // record: both absent and false leave the box unchecked.
    if (const auto& current = account_.myCustomStatus()) {
        PrefilledField::prefill(*text_, current->text);
        PrefilledField::prefill(*emoji_, current->emoji.value_or(OutsideWords()));
        busy_->setChecked(current->busy == true);
    }
    // Needed because textChanged stays silent when the text does not change: without a current
    // status the field is still empty, and "Set" would start enabled with no reason shown.
    update();
    // The status is what the member types; the emoji before it is the optional extra.
    text_->setFocus(Qt::OtherFocusReason);
}

// Reads the clock when the button is pressed, not when the sheet opened: with "30 minutes", a
// sheet opened at 10:00 and set at 10:05 clears at 10:35. A greyed "Set" can't be clicked, which
// keeps blank texts from getting here.
void CustomStatusSheet::set() {
    const auto choice = static_cast<ClearAfter>(clearAfter_->currentData().toInt());
    // Stored and sent together by the session.
    account_.setCustomStatus(CustomStatusRules::status(
        PrefilledField::text(*text_).toStdString(), PrefilledField::text(*emoji_).toStdString(),
        busy_->isChecked(), choice, clock_.now(), clock_.zone()));
    accept();
}

} // namespace velmorin
