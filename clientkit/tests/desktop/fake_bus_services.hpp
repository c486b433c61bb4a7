#pragma once
// Small stand-ins for desktop services, each on its own connection to the private test bus: a music
// player that speaks the media-player interface, and a login manager that announces sleep.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

namespace velmorin::testing {

class FakeMediaPlayer : public QDBusVirtualObject {
public:
    // Takes the bus name "org.mpris.MediaPlayer2." + `suffix`; `identity` empty leaves Identity out.
    FakeMediaPlayer(const QString& suffix, const QString& identity);
    ~FakeMediaPlayer() override;

    bool registered() const { return registered_; }
    // Changes the state and announces it the way players do.
    void play(const QString& title, const QVariant& artist);
    void setStatus(const QString& status);
    void leave();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void announce(const QVariantMap& changed);

    QString connectionName_;
    QString service_;
    QString identity_;
    QString status_ = QStringLiteral("Stopped");
    QVariantMap metadata_;
    bool registered_ = false;
};

class FakeLoginManager {
public:
    FakeLoginManager();
    ~FakeLoginManager();
    bool registered() const { return registered_; }
    void prepareForSleep(bool sleeping);

private:
    QString connectionName_ = QStringLiteral("fake-login-manager");
    bool registered_ = false;
};

} // namespace velmorin::testing
