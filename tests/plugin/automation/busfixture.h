#pragma once
// The plug-in served on the test's private session bus from this process, and directors as
// further connections to the same bus. Boxes, exits and program starts go through the test hooks.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "busactivation.h"
#include "busservice.h"
#include "fixturedatabase.h"
#include "fmain.h"
#include "programstate.h"
#include "services.h"
#include "wizardhost.h"

// One director: a connection of its own, so the bus knows it by its own unique name.
class Director {
public:
    explicit Director(const QString& name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {
        if (!m_bus.isConnected())
            qFatal("no session bus for %s", qPrintable(name));
    }
    ~Director() { leave(); }
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void leave() {
        if (m_bus.isConnected())
            QDBusConnection::disconnectFromBus(m_name);
    }
    QString uniqueName() const { return m_bus.baseService(); }

    // Sends a call without waiting: the plug-in runs in this process, so the answer needs the
    // test's event loop.
    QDBusPendingCall send(const QString& path, const QString& interface, const QString& method,
                          const QList<QVariant>& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(busactivation::BusName, path, interface, method);
        call.setArguments(arguments);
        return m_bus.asyncCall(call, 10000);
    }
    // Sends a call and waits for its answer.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {}) {
        QDBusPendingCall pending = send(path, interface, method, arguments);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
            qFatal("no answer to %s", qPrintable(method));
        return pending.reply();
    }
    QDBusMessage member(const QString& object, const QString& method, const QList<QVariant>& arguments = {}) {
        return call(object, plugin::InterfaceName, method, arguments);
    }
    QVariant property(const QString& object, const QString& name) {
        const QDBusMessage reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {plugin::InterfaceName, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            qFatal("property %s: %s", qPrintable(name), qPrintable(reply.errorMessage()));
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    QString createObject() {
        const QDBusMessage reply =
            call(plugin::FactoryPath, QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory"),
                 QStringLiteral("CreateObject"));
        if (reply.type() != QDBusMessage::ReplyMessage)
            qFatal("CreateObject: %s", qPrintable(reply.errorMessage()));
        return reply.arguments().constFirst().value<QDBusObjectPath>().path();
    }
    QDBusMessage release(const QString& object) {
        return call(plugin::FactoryPath, QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory"),
                    QStringLiteral("Release"), {QVariant::fromValue(QDBusObjectPath(object))});
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

struct PlugInFixture {
    // director: the process was started by the bus, with its marker.
    explicit PlugInFixture(bool director = false)
        : databasePath(importFixture(dir, testData(QStringLiteral("plugin/data/director.json"))))
        , state(director ? QStringList{QStringLiteral("sketra"), QLatin1String(ProgramState::directorMarker)}
                         : QStringList{QStringLiteral("sketra")})
        , host(state, databasePath)
        , service(host) {
        QString problem;
        if (!service.start(&problem))
            qFatal("the plug-in cannot serve: %s", qPrintable(problem));
    }

    fMain& wizard() { return host.wizard(); }
    objectserver::ObjectServer& server() { return host.wizard().objectServer(); }
    QStringList messageTexts() const {
        QStringList texts;
        for (const services::MessageRecord& record : hooks.messages)
            texts.append(record.text);
        return texts;
    }

    QTemporaryDir dir;
    QString databasePath;
    services::TestHooks hooks;
    ProgramState state;
    WizardHost host;
    plugin::BusService service;
};
