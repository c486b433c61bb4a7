#include "app/shell/installation.hpp"

#include <QCoreApplication>
#include <QDir>

namespace velmorin {

bool Installation::runsInstalled() {
    const QDir installed(QStringLiteral(VELMORIN_INSTALL_BINDIR));
    return QDir(QCoreApplication::applicationDirPath()) == installed;
}

void Installation::relaunchWithoutLibraryOverrides(const std::vector<std::string>&) {}

AppUpdater& AppUpdater::shared() {
    static AppUpdater updater;
    return updater;
}

} // namespace velmorin
