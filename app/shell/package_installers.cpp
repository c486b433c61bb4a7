/*
 * Passes each file straight to the settings pane for its kind, so this layer holds no install
 * rules of its own.
 */
#include "app/shell/package_installers.hpp"

#include "app/appearance/appearance_settings_pane.hpp"
#include "app/sounds/sound_settings_pane.hpp"

namespace velmorin {

void installSoundPackAndSay(const QUrl& file, QWidget* window) {
    SoundSettingsPane::installAndSay(file, window);
}

void installSkinAndSay(const QUrl& file, QWidget* window) {
    AppearanceSettingsPane::installAndSay(file, window);
}

} // namespace velmorin
