#pragma once
// The content of the "History on Velmorin" section of the Chat Logs pane: what fits where history
// sharing stands (keep history on, make a backup phrase, ask the other devices again, or restore with
// a phrase). The section's header and footer come from the settings form.
#include "app/encryption/restore_history_sheet.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QVBoxLayout;

namespace velmorin {

class Encryption;

class HistorySettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit HistorySettingsSection(Encryption& encryption, QWidget* parent = nullptr);

    RestoreHistorySheet* restoreSheet() const { return restoring_; }

private:
    void refresh();
    void startRestore();

    Encryption& encryption_;
    QVBoxLayout* column_;
    // The content on screen, so a change that keeps it rebuilds nothing.
    int shown_ = -1;
    // The granting device and the problem the content was made for.
    std::optional<std::string> shownKeyFrom_;
    std::optional<std::string> shownProblem_;
    QPointer<RestoreHistorySheet> restoring_;
};

} // namespace velmorin
