#include "app/people/challenge_sheet.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/people/challenge_rules.hpp"
#include "app/people/head_to_head.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

QLabel* centred(const QString& text, QWidget* parent) {
    auto* label = new WrappingLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// In a role's font, given again on every change of look.
QLabel* centred(const QString& text, TextRole role, QWidget* parent) {
    QLabel* label = centred(text, parent);
    TextStyles::give(*label, role);
    return label;
}

} // namespace

ChallengeSheet::ChallengeSheet(Apps& apps, ChallengeInvite invite, Clock now, QWidget* parent)
    : QDialog(parent), apps_(apps), invite_(std::move(invite)), now_(std::move(now)) {
    setObjectName(QStringLiteral("challengeSheet"));
    setWindowTitle(QStringLiteral("Challenge"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // As tall as its content, also when a new look's font makes the lines shorter.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QFont big = EmojiPicture::colourFont(font());
    big.setPixelSize(44);
    QLabel* emoji = centred(qs(ChallengeRules::emoji(apps_.apps(), invite_)), this);
    emoji->setFont(big);
    EmojiPicture::onGround(*emoji);
    layout->addWidget(emoji, 0, Qt::AlignHCenter);
    // The wrapping label breaks a line between words, never at a hyphen inside a name ("8-Ball").
    QLabel* invitation = centred(QString(), TextRole::headline, this);
    PlainByDefault::setMixedText(*invitation, ChallengeRules::invitation(invite_));
    invitation->setObjectName(QStringLiteral("challengeInvitation"));
    layout->addWidget(invitation);
    if (const std::optional<Sentence> note = ChallengeRules::otherAccountNote(invite_)) {
        QLabel* other = centred(QString(), TextRole::callout, this);
        PlainByDefault::setMixedText(*other, *note);
        other->setObjectName(QStringLiteral("challengeOtherAccount"));
        layout->addWidget(other);
    }
    QLabel* app = centred(QString(), TextRole::callout, this);
    PlainByDefault::setMixedText(*app, ChallengeRules::onApp(apps_.apps(), invite_));
    app->setObjectName(QStringLiteral("challengeApp"));
    app->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(app);
    record_line_ = centred(QString(), TextRole::callout, this);
    record_line_->setObjectName(QStringLiteral("challengeRecord"));
    record_line_->hide();
    layout->addWidget(record_line_);
    // The interface faces draw their figures at one width, so the count does not jitter.
    countdown_ = centred(QString(), TextRole::caption, this);
    countdown_->setObjectName(QStringLiteral("challengeCountdown"));
    countdown_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(countdown_);
    auto* row = new QHBoxLayout;
    auto* decline = new QPushButton(QStringLiteral("Decline"), this);
    decline->setObjectName(QStringLiteral("declineButton"));
    decline->setAutoDefault(false);
    connect(decline, &QPushButton::clicked, this, &ChallengeSheet::reject);
    accept_ = new QPushButton(QStringLiteral("Accept"), this);
    accept_->setObjectName(QStringLiteral("acceptButton"));
    accept_->setDefault(true);
    connect(accept_, &QPushButton::clicked, this, &ChallengeSheet::accept);
    row->addStretch(1);
    row->addWidget(decline);
    row->addWidget(accept_);
    row->addStretch(1);
    layout->addLayout(row);

    // Both buttons stay live past "Time's up": the server, not this clock, decides whether it is over.
    ScreenClock::follow(
        *countdown_, ScreenClock::Cadence::second,
        [expiresAt = invite_.expiresAt](Date now) { return qs(ChallengeRules::countdown(expiresAt, now)); },
        now_);

    // The record kept under the name is the account known by it, not this one's.
    if (invite_.otherAccount) {
        return;
    }
    const QPointer<ChallengeSheet> self(this);
    apps_.appRecords(OutsideText::bytes(invite_.from), [self](const std::vector<AppRecords>& records) {
        if (!self) {
            return;
        }
        self->record_ = ChallengeRules::record(records, self->invite_);
        if (self->record_) {
            PlainByDefault::setMixedText(*self->record_line_,
                                         ChallengeRules::recordLine(*self->record_, self->invite_));
            self->record_line_->setToolTip(OutsideText::shownSentence(
                HeadToHead::longSentence(*self->record_, OutsideText::bytes(self->invite_.from))));
            self->record_line_->show();
        }
    });
}

void ChallengeSheet::tick() {
    ScreenClock::refresh(*countdown_);
}

void ChallengeSheet::answer(bool accept) {
    if (answered_) {
        return;
    }
    answered_ = true;
    // The model takes the invite away, and with it the sheet.
    apps_.answerChallenge(invite_, accept);
    QDialog::done(accept ? QDialog::Accepted : QDialog::Rejected);
}

void ChallengeSheet::accept() {
    answer(true);
}

// Escape is the cancel action: it declines.
void ChallengeSheet::reject() {
    answer(false);
}

void ChallengeSheet::closeEvent(QCloseEvent* event) {
    if (!answered_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace velmorin
