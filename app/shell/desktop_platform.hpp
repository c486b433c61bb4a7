#pragma once
// What the client logic asks of this desktop: event sounds from the built-in, synthesised and installed
// packs, links opened with the desktop's handler, attention as an alert on the main window, activation
// that raises it. Only one adapter is current at a time; it owns the cache of loaded sounds.
#include "app/platform/sound_output.hpp"
#include "clientkit/platform/client_platform.hpp"

#include <functional>
#include <memory>

class QWidget;

namespace velmorin {

class DesktopPlatform : public ClientPlatform {
public:
    // `mainWindow` finds the window to alert or raise (the main window, when one is open).
    explicit DesktopPlatform(std::function<QWidget*()> mainWindow,
                             std::unique_ptr<SoundOutput> output = nullptr);
    ~DesktopPlatform() override;

    void play(SoundEvent event, const std::string& pack) override;
    void open(const QUrl& url) override;
    void requestAttention() override;
    void activate() override;

    SoundLookup& sounds() { return sounds_; }

private:
    std::function<QWidget*()> mainWindow_;
    std::unique_ptr<SoundOutput> output_;
    SoundLookup sounds_;
};

} // namespace velmorin
