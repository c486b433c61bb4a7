#pragma once
// The four things the client logic needs from the desktop: play a sound, open a link, draw the
// member's attention and bring the application to the front. The application sets its adapter once
// at start-up; with none set, these effects simply do not happen.
#include "protocol/packages/sounds/sound_event.hpp"

#include <QUrl>

#include <memory>
#include <string>

namespace velmorin {

class ClientPlatform {
public:
    virtual ~ClientPlatform() = default;

    // Starts the event's sound from the pack and returns at once; nothing when there is no sound.
    virtual void play(SoundEvent event, const std::string& pack) = 0;
    // Opens the link with the handler the desktop has for its scheme.
    virtual void open(const QUrl& url) = 0;
    // Draws attention without bringing the application forward.
    virtual void requestAttention() = 0;
    virtual void activate() = 0;
};

namespace Platform {

// The adapter, or null. Main thread only.
ClientPlatform* current();
// Replaces the adapter; the application calls it once, before anything can play or open.
// Tests pass null to go back to having none.
void setCurrent(std::shared_ptr<ClientPlatform> platform);

} // namespace Platform
} // namespace velmorin
