#include "app/shell/desktop_platform.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

namespace velmorin {

DesktopPlatform::DesktopPlatform(std::function<QWidget*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

void DesktopPlatform::play(SoundEvent, const std::string&) {}

void DesktopPlatform::open(const QUrl& url) { QDesktopServices::openUrl(url); }

void DesktopPlatform::requestAttention() {
    if (QWidget* window = mainWindow_()) {
        QApplication::alert(window);
    }
}

void DesktopPlatform::activate() {
    if (QWidget* window = mainWindow_()) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

} // namespace velmorin
