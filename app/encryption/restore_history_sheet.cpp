/*
 * Lets the member type a backup phrase, shows how near the text is to a whole one, and passes it
 * to the session to restore the history. Every edit refits the field and refreshes the hint, the
 * error line and the button from the text and two flags: wrong_ for a phrase that was turned down
 * and worked_ on for one still running. Return in the field and the Restore button meet in the
 * same function, which checks the text again before it starts. The answer arrives in a callback
 * that either closes the sheet or shows the error.
 */
#include "app/encryption/restore_history_sheet.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/encryption/history_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {
PhraseHint::PhraseHint(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("phraseHint"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(symbol_);
    text_->setObjectName(QStringLiteral("hintText"));
    TextStyles::give(*text_, TextRole::caption);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    // Starts the hint as for an empty field, "0 of 15 words", so it is never blank.
    setTyped({});
}

QString PhraseHint::text() const {
    return text_->text();
}

void PhraseHint::setTyped(const std::string& typed) {
    const PhraseRules::Hint hint = PhraseRules::hint(typed);
    text_->setText(hint.text);
    // The hint's colour is a rule of the palette, replacing the last one, so that it follows light and dark.
    const auto showSymbol = [this](const char* name, PaletteRules::Rule ink) {
        // The rule outlives this call, so it holds the name as a bare pointer; the names passed
        // must be string literals or last as long.
        PaletteRules::picture(*symbol_, [this, name, ink](const QPalette& palette) {
            return Symbols::pixmap(name, 11, ink(palette), devicePixelRatioF());
        });
    };
    switch (hint.kind) {
    case PhraseRules::Hint::Kind::whole:
        showSymbol("checkmark.circle.fill", &Theme::green);
        PaletteRules::ink(*text_, &Theme::green);
        break;
    case PhraseRules::Hint::Kind::counting:
        PaletteRules::ink(*text_, &PaletteRules::secondary);
        break;
    case PhraseRules::Hint::Kind::wrongWord:
        showSymbol("exclamationmark.triangle", &Theme::orange);
        PaletteRules::ink(*text_, &Theme::orange);
        break;
    }
    // Counting sets no picture, so the one from an earlier hint is hidden rather than replaced.
    symbol_->setVisible(hint.kind != PhraseRules::Hint::Kind::counting);
}

RestoreHistorySheet::RestoreHistorySheet(Encryption& encryption, QWidget* parent)
    : QDialog(parent), encryption_(encryption) {
    QVBoxLayout* column =
        EncryptionLook::sheetColumn(*this, {"restoreHistorySheet", "Enter your backup phrase", fixedWidth, 12,
                                            TextRole::body, EncryptionLook::makeTitle2});
    QLabel* explanation = EncryptionLook::wrappingLabel(
        "The 15 words, in order. The first four letters of each are enough.", TextRole::body, this);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation);

    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("phraseField"));
    field_->setPlaceholderText(QStringLiteral("Your 15 words"));
    field_->setFont(EncryptionLook::monospacedBody());
    // Tab moves on to the buttons instead of putting a tab into the phrase.
    field_->setTabChangesFocus(true);
    FaceSizes::hold(*field_, {.fixedWidth = fixedWidth - 40});
    column->addWidget(field_);
    hint_ = new PhraseHint(this);
    column->addWidget(hint_);
    wrongLine_ =
        EncryptionLook::wrappingLabel("That phrase doesn't open your history.", TextRole::body, this);
    wrongLine_->setObjectName(QStringLiteral("wrongPhrase"));
    PaletteRules::ink(*wrongLine_, &Theme::destructive);
    column->addWidget(wrongLine_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // An auto-default button becomes the default while it has the focus; turning that off leaves
    // Restore as the sheet's one default.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    restore_ = new QPushButton(QStringLiteral("Restore"), this);
    restore_->setObjectName(QStringLiteral("restore"));
    restore_->setDefault(true);
    connect(restore_, &QPushButton::clicked, this, &RestoreHistorySheet::restore);
    buttons->addWidget(cancel);
    buttons->addWidget(restore_);
    column->addLayout(buttons);

    connect(field_, &QPlainTextEdit::textChanged, this, &RestoreHistorySheet::edited);
    field_->installEventFilter(this);
    // Last, because both calls read widgets made above, and neither has run yet: the text hasn't
    // changed since the connection was made.
    fitField();
    refresh();
}

bool RestoreHistorySheet::eventFilter(QObject* watched, QEvent* event) {
    // Return restores, as the default button would outside the field; Shift-Return breaks the line.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            restore();
            // The key is swallowed even when restore() declines, so a plain Return with an
            // unfinished phrase doesn't add a line.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RestoreHistorySheet::edited() {
    // The error belongs to the text that was tried, so the first edit takes it away.
    wrong_ = false;
    fitField();
    refresh();
}

void RestoreHistorySheet::fitField() {
    // Three lines at least, five at most; the plain-text layout counts its height in lines.
    const int needed = static_cast<int>(field_->document()->size().height());
    // One line typed still gives a field of 3 lines, 4 give 4, and 7 give 5 with a scroll bar.
    const int lines = std::clamp(needed, 3, 5);
    // Only a text longer than five lines scrolls.
    field_->setVerticalScrollBarPolicy(needed > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const QMargins margins = field_->contentsMargins();
    const int frame =
        margins.top() + margins.bottom() + 2 * static_cast<int>(field_->document()->documentMargin()) + 2;
    // The lines alone would be too short: the widget's margins and the document's own margin,
    // above and below, come on top.
    field_->setFixedHeight(lines * field_->fontMetrics().lineSpacing() + frame);
}

void RestoreHistorySheet::refresh() {
    const std::string typed = field_->toPlainText().toStdString();
    hint_->setTyped(typed);
    wrongLine_->setVisible(wrong_);
    // The button needs a whole phrase and no restore under way, so this has to run after every
    // change of working_ as well as of the text.
    restore_->setEnabled(PhraseRules::canRestore(typed, working_));
}

void RestoreHistorySheet::restore() {
    // Return in the field comes here without going through the button, so the button being
    // disabled doesn't stop it; this check does, and it also keeps a second restore from starting.
    if (!PhraseRules::canRestore(field_->toPlainText().toStdString(), working_)) {
        return;
    }
    // Set before the session is called, so the button is already off and the callback, whenever it
    // comes, finds the flag to clear.
    working_ = true;
    refresh();
    // The restore goes on in the session if the sheet is closed meanwhile; then nothing here changes.
    QPointer<RestoreHistorySheet> self(this);
    encryption_.restoreHistory(field_->toPlainText().toStdString(), [self](bool restored) {
        if (!self) {
            return;
        }
        self->working_ = false;
        if (restored) {
            self->accept();
            return;
        }
        // The typed phrase stays in the field for correcting, and with working_ cleared the button
        // is available again.
        self->wrong_ = true;
        self->refresh();
    });
}

} // namespace velmorin
