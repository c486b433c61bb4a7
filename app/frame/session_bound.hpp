#pragma once
// A window's content that acts on the signed-on session and can't follow it by itself: the window
// registry, the one place a session's end and a new sign-on reach the windows, tells it of both, so
// that nothing in it acts on a session that is gone and it shows the new session's state once there is one.
namespace velmorin {

class SessionBound {
public:
    virtual ~SessionBound() = default;

    // How the session it acted on ended: the member signed off (or the client gave up), or the connection
    // was lost and the client is signing on again by itself.
    enum class Ending { signedOff, reconnecting };

    // The session it acted on ended: it goes inert and says why.
    virtual void sessionEnded(Ending how) = 0;
    // A sign-on of the same account: it is rebuilt from what the new session says.
    virtual void sessionBegan() = 0;

protected:
    SessionBound() = default;
    SessionBound(const SessionBound&) = default;
    SessionBound& operator=(const SessionBound&) = default;
};

} // namespace velmorin
