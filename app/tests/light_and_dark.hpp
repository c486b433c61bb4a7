#pragma once
// A window's pictures light, then dark switched on while it is open, at 1x and 2x: <name>.png and
// <name>-dark.png under the build's screenshots folder.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/tests/app_test_support.hpp"

namespace velmorin::testing {

inline void saveLightAndDarkScreenshots(QWidget& widget, const QString& name) {
    saveScreenshots(widget, name);
    const QPalette light = QApplication::palette();
    const Look lightLook = LookSource::shared().look();
    QApplication::setPalette(AppearanceSync::palette(true, light));
    Look dark = lightLook;
    dark.isDark = true;
    LookSource::shared().setLook(dark);
    saveScreenshots(widget, name + QStringLiteral("-dark"));
    QApplication::setPalette(light);
    LookSource::shared().setLook(lightLook);
}

} // namespace velmorin::testing
