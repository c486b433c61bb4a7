/*
 * Gathers the start-up steps about the installed program as thin static calls: one compares
 * folders, and the others pass on to LaunchGuard and Rename with the paths and defaults they need.
 */
#include "app/shell/installation.hpp"

#include "app/platform/launch_guard.hpp"
#include "app/platform/rename.hpp"
#include "app/shell/sign_on_form.hpp"

#include <QCoreApplication>
#include <QDir>

namespace velmorin {

bool Installation::runsInstalled() {
    const QDir installed(QStringLiteral(VELMORIN_INSTALL_BINDIR));
    // Compared as QDir and not as text, so a trailing slash in the configured folder makes no
    // difference.
    return QDir(QCoreApplication::applicationDirPath()) == installed;
}

void Installation::relaunchWithoutLibraryOverrides(const std::vector<std::string>& originalArguments) {
    LaunchGuard::relaunchWithoutLibraryOverrides(originalArguments);
}

void Installation::renameAppBundle() {
    Rename::renameProgram(QCoreApplication::applicationFilePath().toStdString());
}

void Installation::migrate(UserDefaults& defaults) {
    Rename::migrate(defaults, Rename::Folders::standard(), Rename::Hosts::built(),
                    SignOnForm::defaultServer());
}

} // namespace velmorin
