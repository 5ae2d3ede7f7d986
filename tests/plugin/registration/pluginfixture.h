#pragma once
// Shared by the plug-in suites: a hive and a bus service folder of the test's own, the key's
// values as a registration must leave them, and a look at the hive through zervo-reg (not
// through the code under test).

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace pluginfixture {

inline const QString PlugInKey =
    QStringLiteral("SOFTWARE\\Fenwire\\OMBRIX\\Plug-Ins\\Kalvex Orvane Sketra Utility");
inline const QString PlugInsFolder = QStringLiteral("SOFTWARE\\Fenwire\\OMBRIX\\Plug-Ins");
inline const QString Sketra = QStringLiteral(SKETRA_BIN_DIR "/sketra");

// The ten values in the order a registration writes them, texts byte for byte.
inline QList<QPair<QByteArray, QByteArray>> registeredValues() {
    return {
        {"", "KalvexOrvaneSketraUtility.ZervoPlugInAPI"},
        {"Name", "Kalvex Orvane Sketra Utility"},
        {"Description", "Generates a sample HTML web page for an Orvane, once the desired network variables "
                        "to show in the page have been chosen. "},
        {"Scope", "2"},
        {"ManufacturerName", "Kalvex Corporation"},
        {"Version", "7.0"},
        {"OmbrixVersion", "3.0"},
        {"Prelaunch", "-1"},
        {"MultiObject", "-1"},
        {"SingleInstance", "-1"},
    };
}

// What `zervo-reg list` prints for a key that holds exactly the ten values, all as text.
inline QByteArray registeredListing() {
    QByteArray listing;
    for (const auto& [name, data] : registeredValues())
        listing += "value\t" + name + "\t1\t" + data.toHex() + '\n';
    return listing;
}

// Sets an environment variable for the lifetime of the object; the old value comes back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A hive and a service folder in a temporary folder of the case's own.
struct Places {
    Places() {
        if (!dir.isValid())
            qFatal("no temporary folder");
    }
    QTemporaryDir dir;
    QString hive = dir.filePath(QStringLiteral("registry.db"));
    QString serviceFolder = dir.filePath(QStringLiteral("bus services"));
    QString serviceFile = serviceFolder + QStringLiteral("/KalvexOrvaneSketraUtility.ZervoPlugInAPI.service");
};

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
    friend bool operator==(const Run&, const Run&) = default;
};

inline Run runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

inline Run zervoReg(const QString& hive, const QStringList& arguments) {
    return runProgram(QStringLiteral(SKETRA_BIN_DIR "/zervo-reg"),
                      QStringList{QStringLiteral("--registry"), hive} + arguments);
}

// The key's subkeys and values as zervo-reg lists them; a missing key gives status 1.
inline Run listKey(const QString& hive, const QString& key) {
    return zervoReg(hive, {QStringLiteral("list"), key});
}

inline void zervoRegOk(const QString& hive, const QStringList& arguments) {
    const Run run = zervoReg(hive, arguments);
    if (run.status != 0)
        qFatal("zervo-reg %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), run.err.constData());
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace pluginfixture
