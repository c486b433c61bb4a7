#pragma once
// What the client logic asks of this desktop: links open with the desktop's handler, attention is an
// alert on the main window, activation raises it. Event sounds arrive with the sound board.
#include "clientkit/platform/client_platform.hpp"

#include <functional>

class QWidget;

namespace velmorin {

class DesktopPlatform : public ClientPlatform {
public:
    // Finds the window to alert or raise (the main window, when one is open).
    explicit DesktopPlatform(std::function<QWidget*()> mainWindow);

    void play(SoundEvent event, const std::string& pack) override;
    void open(const QUrl& url) override;
    void requestAttention() override;
    void activate() override;

private:
    std::function<QWidget*()> mainWindow_;
};

} // namespace velmorin
