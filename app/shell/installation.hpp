#pragma once
// Start-up steps that concern the installation itself. Each fails silently and lets start-up go on.
#include <string>
#include <vector>

namespace velmorin {

struct Installation {
    // True when the program runs from the folder it is installed to (not from a build tree).
    static bool runsInstalled();
    // Re-executes the program without library-override variables when any is set.
    static void relaunchWithoutLibraryOverrides(const std::vector<std::string>& originalArguments);
    // Moving an installation left under the former product name.
    static void renameAppBundle() {}
    static void migrate() {}
};

// The updater exists only with an update feed and its key; without them it has no controller and
// every update command and setting stays hidden.
struct AppUpdater {
    static AppUpdater& shared();
    bool hasController() const { return false; }
    bool canCheck() const { return false; }
};

} // namespace velmorin
