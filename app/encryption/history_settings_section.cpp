/*
 * Fills the history section of the settings from the session's state and hands the member's
 * choices back to the session. Four session signals lead to one refresh, which works out the
 * content and rebuilds the column only if the content, the granting device or the problem differs
 * from what is on screen. The buttons and the toggle call the session directly, and what they
 * change comes back through those signals rather than by editing the widgets here. The restore
 * sheet is the exception: it is opened from here and tracked so that only one is up at a time.
 */
#include "app/encryption/history_settings_section.hpp"

#include "app/encryption/encryption_look.hpp"
#include "app/encryption/history_rules.hpp"
#include "app/encryption/restore_history_sheet.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

QPushButton* button(const QString& text, const QString& objectName, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(objectName);
    // Maximum keeps the button at its text's width; otherwise the column could stretch it across
    // the section.
    made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return made;
}

} // namespace

HistorySettingsSection::HistorySettingsSection(Encryption& encryption, QWidget* parent)
    : QWidget(parent), encryption_(encryption), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("historySection"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // The history switch reads differently with every change of the generation.
    for (const auto signal : {&Encryption::historyStateChanged, &Encryption::e2eGenerationChanged,
                              &Encryption::signedOnChanged, &Encryption::problemChanged}) {
        connect(&encryption_, signal, this, &HistorySettingsSection::refresh);
    }
    // No signal is needed for the first filling: shown_ starts at -1, which matches no content, so
    // this call builds the column.
    refresh();
}

void HistorySettingsSection::refresh() {
    using Content = HistoryRules::Content;
    const Content content = HistoryRules::content(encryption_.historyState(), encryption_.signedOn());
    const std::optional<std::string> keyFrom = encryption_.historyKeyFrom();
    const std::optional<std::string>& problem = encryption_.problem();
    // All three must match, since each one shapes the widgets. Leaving early keeps the controls
    // the member may be using, with their focus, when a signal changes nothing that is shown.
    if (static_cast<int>(content) == shown_ && keyFrom == shownKeyFrom_ && problem == shownProblem_) {
        // Only the toggle follows the session within one content.
        if (auto* keep = findChild<QCheckBox*>(QStringLiteral("keepHistory"))) {
            // Without the blocker, setChecked would emit toggled, and the value just read from the
            // session would be written back to it as if the member had chosen it.
            const QSignalBlocker quiet(keep);
            keep->setChecked(encryption_.syncsHistory());
        }
        return;
    }
    // What is remembered here has to be exactly what the column is built from below, or a later
    // refresh would compare against the wrong content and skip a rebuild that is due.
    shown_ = static_cast<int>(content);
    shownKeyFrom_ = keyFrom;
    shownProblem_ = problem;
    // Everything below is appended, so the column must be emptied first, the stretch at its end
    // included.
    EncryptionLook::clear(*column_);
    // Why encryption isn't as it should be on this computer comes first, whatever the history does.
    if (problem) {
        QLabel* text =
            EncryptionLook::outsideLabel(qs(*problem), OutsideText::Shape::paragraph, TextRole::body, this);
        text->setObjectName(QStringLiteral("encryptionProblem"));
        column_->addWidget(text);
    }
    switch (content) {
    case Content::signOnFirst:
    case Content::notKept: {
        QLabel* text = EncryptionLook::outsideLabel(HistoryRules::unavailableText(content),
                                                    OutsideText::Shape::paragraph, TextRole::body, this);
        text->setObjectName(QStringLiteral("historyUnavailable"));
        text->setForegroundRole(QPalette::PlaceholderText);
        column_->addWidget(text);
        break;
    }
    case Content::keeping: {
        auto* keep =
            new QCheckBox(QStringLiteral("Keep my encrypted IMs on Velmorin for my other devices"), this);
        keep->setObjectName(QStringLiteral("keepHistory"));
        // Set before the connection is made, so that showing the current state doesn't count as a
        // choice.
        keep->setChecked(encryption_.syncsHistory());
        connect(keep, &QCheckBox::toggled, this, [this](bool on) { encryption_.setSyncsHistory(on); });
        column_->addWidget(keep);
        // The line appears only when the session names a granting device; a change of that name
        // rebuilds the column through the comparison above.
        if (const std::optional<QString> from = HistoryRules::keyFromText(keyFrom)) {
            QLabel* text =
                EncryptionLook::outsideLabel(*from, OutsideText::Shape::paragraph, TextRole::body, this);
            text->setObjectName(QStringLiteral("historyKeyFrom"));
            text->setForegroundRole(QPalette::PlaceholderText);
            column_->addWidget(text);
        }
        QPushButton* setUp =
            button(QStringLiteral("Set Up a Backup Phrase\u2026"), QStringLiteral("setUpPhrase"), this);
        setUp->setToolTip(QStringLiteral("A phrase that brings your history back if you lose every device"));
        // The phrase reaches the member on the main window, whichever window asked for it.
        connect(setUp, &QPushButton::clicked, this, [this] { encryption_.makeBackupPhrase(); });
        column_->addWidget(setUp);
        break;
    }
    case Content::waiting: {
        column_->addWidget(EncryptionLook::wrappingLabel(
            "Your history is on another of your devices. Approve this computer there (it asks each time "
            "you sign on), or enter your backup phrase.",
            TextRole::body, this));
        QPushButton* ask =
            button(QStringLiteral("Ask My Other Devices Again"), QStringLiteral("askAgain"), this);
        ask->setToolTip(
            QStringLiteral("Your devices that have the key offer to approve this computer, now or when "
                           "they next sign on"));
        connect(ask, &QPushButton::clicked, this, [this] { encryption_.askForHistoryKey(); });
        column_->addWidget(ask);
        QPushButton* enter =
            button(QStringLiteral("Enter Backup Phrase\u2026"), QStringLiteral("enterPhrase"), this);
        connect(enter, &QPushButton::clicked, this, &HistorySettingsSection::startRestore);
        column_->addWidget(enter);
        break;
    }
    }
    // Takes up the spare height, so the content stays together at the top.
    column_->addStretch(1);
}

void HistorySettingsSection::startRestore() {
    // The pointer clears itself when the sheet is deleted, and the sheet deletes itself on
    // closing. Both are needed: without the deletion a closed sheet would still be found here and
    // the button would do nothing.
    if (restoring_) {
        return;
    }
    // Each presentation starts afresh: an empty field, nothing wrong, nothing running.
    restoring_ = new RestoreHistorySheet(encryption_, window());
    restoring_->setAttribute(Qt::WA_DeleteOnClose);
    restoring_->setWindowModality(Qt::WindowModal);
    // Returns at once, unlike exec(), so the section goes on following the session while the sheet
    // is up.
    restoring_->open();
}

} // namespace velmorin
