/*
 * Carries out the client logic's desktop requests: sounds go from the lookup to the output, links
 * to the desktop calls, and attention and activation to the window that mainWindow_ finds at that
 * moment. That function may return null, and alerting or raising is then skipped.
 */
#include "app/shell/desktop_platform.hpp"

#include "app/platform/desktop_calls.hpp"
#include "app/platform/sound_output.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <QApplication>
#include <QWidget>

namespace velmorin {

DesktopPlatform::DesktopPlatform(std::function<QWidget*()> mainWindow, std::unique_ptr<SoundOutput> output)
    : mainWindow_(std::move(mainWindow)), output_(output ? std::move(output) : makeDesktopSoundOutput()) {
    // The clearer captures this adapter, so the destructor has to take it away before sounds_ is
    // gone.
    SoundBoard::useCacheClearer([this] { sounds_.clear(); });
}

DesktopPlatform::~DesktopPlatform() {
    SoundBoard::useCacheClearer(nullptr);
}

void DesktopPlatform::play(SoundEvent event, const std::string& pack) {
    // An event for which the lookup has no sound stays silent.
    if (const auto sound = sounds_.sound(event, pack)) {
        output_->play(*sound);
    }
}

void DesktopPlatform::open(const QUrl& url) {
    // What the session opens, the member asked for in the window they are in.
    QWidget* active = QApplication::activeWindow();
    DesktopCalls::openPage(url, active != nullptr ? active : mainWindow_());
}

void DesktopPlatform::requestAttention() {
    if (QApplication::instance() == nullptr) {
        return;
    }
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
