#pragma once
// Start-up steps that concern the installation itself. Each fails silently and lets start-up go on.
#include <string>
#include <vector>

namespace velmorin {

class UserDefaults;

struct Installation {
    // True when the program runs from the folder it is installed to (not from a build tree).
    static bool runsInstalled();
    // Re-executes the program without library-override variables when any is set.
    static void relaunchWithoutLibraryOverrides(const std::vector<std::string>& originalArguments);
    // Moving an installation left under the former product name: the program first (which may end
    // this process and start the renamed one), then the settings and folders, once.
    static void renameAppBundle();
    static void migrate(UserDefaults& defaults);
};

} // namespace velmorin
