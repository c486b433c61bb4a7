#include "app/encryption/history_prompts.hpp"

#include "app/encryption/backup_phrase_sheet.hpp"
#include "app/encryption/history_rules.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace velmorin {

HistoryPrompts::HistoryPrompts(Encryption& encryption, SecretClipboard& clipboard, QWidget& host)
    : QObject(&host), encryption_(encryption), clipboard_(clipboard), host_(host) {
    connect(&encryption_, &Encryption::devicesToApproveChanged, this, &HistoryPrompts::refresh);
    connect(&encryption_, &Encryption::backupPhraseChanged, this, &HistoryPrompts::refresh);
    // Sheets hang off a window, which exists once the host has been placed.
    QTimer::singleShot(0, this, &HistoryPrompts::refresh);
}

QMessageBox* HistoryPrompts::approval() const {
    return approval_;
}

BackupPhraseSheet* HistoryPrompts::phraseSheet() const {
    return phraseSheet_;
}

void HistoryPrompts::refresh() {
    askNext();
    showPhrase();
}

void HistoryPrompts::askNext() {
    const auto first = HistoryRules::firstToApprove(encryption_.devicesToApprove());
    if (approval_) {
        // On screen, the alert asks about one device for as long as that one waits: another arriving,
        // even one that sorts first, never changes the question under the member's hand. One still
        // waiting to come up gives way to the first.
        if (encryption_.devicesToApprove().contains(asking_) &&
            (approval_->isVisible() || first->first == asking_)) {
            return;
        }
        // Its device is gone (approved elsewhere, or the member signed off), or another comes first:
        // the alert goes, shown or still waiting, and answers nothing.
        QMessageBox* gone = approval_;
        approval_ = nullptr;
        asking_.clear();
        encryption_.setAsking(std::nullopt);
        gone->disconnect(this);
        gone->close();
        gone->deleteLater();
    }
    if (!first) {
        return;
    }
    asking_ = first->first;
    // The one asked about stays waiting whatever else comes, until the member answers.
    encryption_.setAsking(asking_);
    auto* alert =
        new QMessageBox(QMessageBox::Question, PlainText::title(HistoryRules::approvalTitle(first->second)),
                        HistoryRules::approvalTitle(first->second), QMessageBox::NoButton, host_.window());
    alert->setObjectName(QStringLiteral("approveDevice"));
    // The name is what the other device called itself: shown as typed, never as markup.
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(HistoryRules::approvalMessage());
    QPushButton* approve = alert->addButton(QStringLiteral("Approve"), QMessageBox::AcceptRole);
    approve->setObjectName(QStringLiteral("approve"));
    QPushButton* notNow = alert->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    notNow->setObjectName(QStringLiteral("notNow"));
    alert->setDefaultButton(approve);
    alert->setEscapeButton(notNow);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    approval_ = alert;
    connect(alert, &QMessageBox::finished, this, [this, alert, approve, key = asking_] {
        approval_ = nullptr;
        asking_.clear();
        encryption_.setAsking(std::nullopt);
        if (alert->clickedButton() == approve) {
            encryption_.approveDevice(key);
        }
        // Whatever closed it; after an approval the entry is already gone and this changes nothing.
        encryption_.declineDevice(key);
        QTimer::singleShot(0, this, &HistoryPrompts::askNext);
    });
    // Another device asks: it waits for the member's sheets and typing, and Return can't approve it unseen.
    KeyboardFocus::present(*alert, WindowOpening::bySession);
}

void HistoryPrompts::showPhrase() {
    const std::optional<std::string> phrase = encryption_.backupPhrase();
    if (phraseSheet_) {
        phraseSheet_->setPhrase(qs(phrase.value_or("")));
        return;
    }
    if (!phrase) {
        return;
    }
    phraseSheet_ = new BackupPhraseSheet(qs(*phrase), clipboard_, host_.window());
    phraseSheet_->setAttribute(Qt::WA_DeleteOnClose);
    phraseSheet_->setWindowModality(Qt::WindowModal);
    // Shown once: however the sheet closes, the session lets go of the phrase.
    connect(phraseSheet_, &QDialog::finished, this, [this] {
        phraseSheet_ = nullptr;
        encryption_.clearBackupPhrase();
    });
    phraseSheet_->open();
}

} // namespace velmorin
