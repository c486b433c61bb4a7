#include "app/shell/package_installers.hpp"

#include "clientkit/logging/log.hpp"

namespace velmorin {

void installSoundPackAndSay(const QUrl&, QWidget*) { Log::app().info("a sound pack was opened; no installer yet"); }

void installSkinAndSay(const QUrl&, QWidget*) { Log::app().info("a skin was opened; no installer yet"); }

} // namespace velmorin
