#pragma once
// One running client per desktop session. The first start owns "org.velmorin.Velmorin" on the session
// bus and answers org.freedesktop.Application there; a later start hands its links and files to it
// (or asks it to come forward) and ends.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace velmorin {

class InstanceHandOff : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr const char* serviceName = "org.velmorin.Velmorin";
    static constexpr const char* objectPath = "/org/velmorin/Velmorin";

    struct Handlers {
        std::function<void()> reopen;
        std::function<void(const std::vector<QString>& urls)> open;
    };

    // Takes the name; null when another client holds it or there is no session bus.
    static InstanceHandOff* claim(QDBusConnection bus, Handlers handlers, QObject* parent);
    // Hands the items (or, with none, a reopen) to the running client; false when none answered.
    static bool handTo(QDBusConnection bus, const std::vector<QString>& items);

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter,
                                     const QVariantMap& platformData);

private:
    InstanceHandOff(Handlers handlers, QObject* parent) : QObject(parent), handlers_(std::move(handlers)) {}

    Handlers handlers_;
};

} // namespace velmorin
