#pragma once
// Following the desktop: the appearance store learns whether the desktop is dark from the Settings
// portal's colour scheme (1 is dark; anything else, or no portal, is light), at start and on every
// change, and the application's palette follows the store's forced light or dark (when nothing is
// forced, the desktop's preference). Nothing of it runs in screenshot mode, which gives every
// picture its own look.
#include <QObject>
#include <QPalette>

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class AppearanceStore;
class PortalSettings;

class AppearanceSync : public QObject {
    Q_OBJECT

public:
    // Whether the portal's reading says dark.
    static bool systemDark(const PortalSettings& portal);
    // Whether the application draws dark: what the store forces, else the desktop's preference.
    static bool drawsDark(std::optional<bool> forcedDark, bool systemDark);
    // The desktop's own palette when it is already as light or dark as wanted, else ours.
    static QPalette palette(bool dark, const QPalette& desktop);
    static bool isDark(const QPalette& palette);
    // Makes `palette` the application's, and every widget dressed by a style sheet takes it too.
    static void wear(const QPalette& palette);

    // The process's: the shared store and portal, the process's command line. Once, at launch.
    static void start();
    // Follows the portal into the store and the store into the application's palette, for as long as
    // the store lives; nothing (and no follower) when the arguments ask for screenshots.
    static AppearanceSync* start(const std::vector<std::string>& arguments, AppearanceStore& store,
                                 PortalSettings& portal);

private:
    AppearanceSync(AppearanceStore& store, PortalSettings& portal);
    void readSystem();
    void follow();

    AppearanceStore& store_;
    PortalSettings& portal_;
    // The palette the application had before anything was forced.
    QPalette desktop_;
    std::optional<bool> appliedDark_;
};

} // namespace velmorin
