#include "app/shell/package_installers.hpp"

#include "app/sounds/sound_settings_pane.hpp"
#include "clientkit/logging/log.hpp"

namespace velmorin {

void installSoundPackAndSay(const QUrl& file, QWidget* window) { SoundSettingsPane::installAndSay(file, window); }

void installSkinAndSay(const QUrl&, QWidget*) { Log::app().info("a skin was opened; no installer yet"); }

} // namespace velmorin
