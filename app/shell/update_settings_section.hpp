#pragma once
// The "Updates" section of the Advanced pane, shown only when the updater exists.
#include <QDateTime>
#include <QString>

#include <optional>

class QFormLayout;

namespace velmorin {

class AppUpdater;
class SettingsForm;

struct UpdateSettings {
    static constexpr const char* whereFrom =
        "Updates come from the Velmorin website and are checked against Velmorin's signature before they're "
        "installed.";
    // "Last checked 3 hours ago." or the sentence about where updates come from.
    static QString footer(const std::optional<QDateTime>& lastCheck, const QDateTime& now);
    // Adds the section to the form.
    static void addTo(SettingsForm& form, AppUpdater& updater);
};

} // namespace velmorin
