#include "registration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>

#include <sys/types.h>

#include "busactivation.h"
#include "cregistry.h"
#include "services.h"

namespace registration {

namespace {

const QString outcomeTitle = QStringLiteral("Kalvex Orvane Sketra Utility");
const QString Description = QStringLiteral(
    "Generates a sample HTML web page for an Orvane, once the desired network variables to show in "
    "the page have been chosen. ");
// Kept at -1 on purpose: the flags are stored as its text ("-1"), and directors and hives written
// by earlier versions compare against exactly that value.
constexpr int True = -1;

// The number a text begins with: blanks anywhere in it are skipped, then an optional sign,
// digits, a fraction and an exponent; 0 when the text does not begin with a number.
double leadingNumber(const QString& text) {
    QByteArray number;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() &&
               (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n' || text.at(i) == u'\r'))
            ++i;
    };
    const auto take = [&](auto accepts) {
        bool any = false;
        for (skipBlanks(); i < text.size() && accepts(text.at(i)); skipBlanks()) {
            number.append(char(text.at(i).unicode()));
            ++i;
            any = true;
        }
        return any;
    };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    skipBlanks();
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        number.append(char(text.at(i++).unicode()));
    bool digits = take(digit);
    skipBlanks();
    if (i < text.size() && text.at(i) == u'.') {
        number.append('.');
        ++i;
        digits = take(digit) || digits;
    }
    if (!digits)
        return 0;
    skipBlanks();
    if (i < text.size() && QStringLiteral("eEdD").contains(text.at(i))) {
        const qsizetype mark = i;
        const qsizetype kept = number.size();
        number.append('e');
        ++i;
        skipBlanks();
        if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
            number.append(char(text.at(i++).unicode()));
        if (!take(digit)) {
            i = mark;
            number.truncate(kept);
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0;
}

// Rounded halves to even; a number beyond an int is held at the int's limit.
int wholeNumber(double value) {
    const double rounded = std::nearbyint(value);
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(rounded);
}

void inform(bool interactive, QWidget* parent, const QString& text, services::Icon icon,
            const QString& title = outcomeTitle) {
    if (interactive)
        services::message(parent, text, icon, title);
}

// A started program that has not ended within this time is left to itself.
constexpr int programEndWaitMs = 10000;

// Waits until the process is gone (or only a zombie its parent has not reaped yet).
void waitForEnd(qint64 pid) {
    if (pid <= 0)
        return;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < programEndWaitMs) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const qsizetype end = line.lastIndexOf(')'); // the name in brackets may hold anything
            if (end >= 0 && end + 2 < line.size() && (line.at(end + 2) == 'Z' || line.at(end + 2) == 'X'))
                return;
        }
        QThread::msleep(10);
    }
}

QString shownValueName(const QString& name) {
    return name.isEmpty() ? QCoreApplication::translate("registration", "(default)")
                          : QLatin1Char('"') + name + QLatin1Char('"');
}

QString unwrittenText(const QStringList& names) {
    QStringList shown;
    for (const QString& name : names)
        shown.append(shownValueName(name));
    const QString values = shown.join(QStringLiteral(", "));
    return names.size() == 1
               ? QCoreApplication::translate("registration",
                                             "the value %1 could not be written to the Windows registry")
                     .arg(values)
               : QCoreApplication::translate("registration",
                                             "the values %1 could not be written to the Windows registry")
                     .arg(values);
}

} // namespace

Split splitAtFirst(const QString& text, const QString& separator) {
    const qsizetype at = text.indexOf(separator, 0, Qt::CaseSensitive);
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + separator.size()).trimmed()};
}

Version splitVersion(const QString& text) {
    const Split parts = splitAtFirst(text, QStringLiteral("."));
    QString minor = splitAtFirst(parts.rest, QStringLiteral(" ")).head;
    minor = splitAtFirst(minor, QStringLiteral(".")).head;
    if (minor.size() == 1)
        minor += QLatin1Char('0');
    return {wholeNumber(leadingNumber(parts.head)), wholeNumber(leadingNumber(minor))};
}

int checkRange(int low, int high, int value) {
    return value < low || value > high ? 1 : value;
}

Result registerPlugIn(bool interactive, QWidget* parent) {
    CRegistry registry;
    const QString key = plugInKey();
    bool update = false;
    if (!registry.MachineSetting(key, QString()).isEmpty()) {
        const Version stored = splitVersion(registry.MachineSetting(key, QStringLiteral("Version")));
        const Version own = splitVersion(OwnVersion);
        if (stored.major > own.major || (stored.major == own.major && stored.minor > own.minor)) {
            inform(interactive, parent,
                   QCoreApplication::translate("registration",
                                               "A newer version of this plug-in is already registered"),
                   services::Icon::Information);
            return {Outcome::NewerRegistered, {}, {}};
        }
        if (stored == own) {
            inform(interactive, parent,
                   QCoreApplication::translate("registration", "This plug-in is already registered"),
                   services::Icon::Information);
            return {Outcome::AlreadyRegistered, {}, {}};
        }
        update = true;
    }

    // What "/regserver" may change, so that a registration that fails leaves it as it was.
    const busactivation::Snapshot activation = busactivation::snapshot();
    qint64 server = 0;
    if (!services::startThisProgram({QStringLiteral("/regserver")}, &server)) {
        // No blank between the ProgID and "registration" (nor "deregistration" below), on
        // purpose: directors and their logs match this text exactly.
        inform(interactive, parent,
               QStringLiteral("Plug-in ") + ProgId + QStringLiteral("registration as COM server failed"),
               services::Icon::Error, QString());
        return {Outcome::ServerStartFailed, {}, {}};
    }

    const QString flag = QString::number(checkRange(-1, 1, True));
    const QList<QPair<QString, QString>> values = {
        {QString(), ProgId},
        {QStringLiteral("Name"), PlugInName},
        {QStringLiteral("Description"), Description},
        {QStringLiteral("Scope"), QString::number(2).trimmed()},
        {QStringLiteral("ManufacturerName"), QStringLiteral("Kalvex Corporation")},
        {QStringLiteral("Version"), OwnVersion},
        {QStringLiteral("OmbrixVersion"), QStringLiteral("3.0")},
        {QStringLiteral("Prelaunch"), flag},
        {QStringLiteral("MultiObject"), flag},
        {QStringLiteral("SingleInstance"), flag},
    };
    QStringList unwritten;
    QString cause;
    {
        // All ten or none: a registration cut short must not look like a complete one to the next.
        registry::Transaction batch;
        // A write that fails does not stop the others.
        for (const auto& [name, data] : values) {
            if (!registry.setMachineSetting(key, name, data))
                unwritten.append(name);
        }
        cause = registry::lastErrorMessage();
        if (!unwritten.isEmpty() || batch.commit() != registry::ERROR_SUCCESS) {
            if (unwritten.isEmpty())
                cause = registry::lastErrorMessage();
            unwritten.clear();
            for (const auto& value : values)
                unwritten.append(value.first); // none of them stayed
        }
    }
    if (!unwritten.isEmpty()) {
        // Nothing was written: the bus activation goes back to what it was, once "/regserver" is
        // done with it.
        waitForEnd(server);
        QString ignored; // the registration's own failure is the one to report
        busactivation::restore(activation, &ignored);
        inform(interactive, parent,
               QCoreApplication::translate("registration", "Plug-in %1 could not be registered: %2")
                   .arg(ProgId, unwrittenText(unwritten)),
               services::Icon::Error);
        return {Outcome::WriteFailed, unwritten, cause};
    }
    inform(interactive, parent,
           (update
                ? QCoreApplication::translate("registration", "Updated version of plug-in registered as %1")
                : QCoreApplication::translate("registration", "Plug-in registered as %1"))
               .arg(ProgId),
           services::Icon::Information);
    return {update ? Outcome::Updated : Outcome::Registered, {}, {}};
}

Result deregisterPlugIn(bool interactive, QWidget* parent) {
    // What "/unregserver" may change, so that a key that stays keeps its bus activation too.
    const busactivation::Snapshot activation = busactivation::snapshot();
    qint64 server = 0;
    if (!services::startThisProgram({QStringLiteral("/unregserver")}, &server)) {
        inform(interactive, parent,
               QStringLiteral("Plug-in ") + ProgId + QStringLiteral("deregistration as COM server failed"),
               services::Icon::Error, QString());
        return {Outcome::ServerStartFailed, {}, {}};
    }
    CRegistry registry;
    const QString key = plugInKey();
    // A key that cannot be deleted is not a missing one: a user without write access to the hive
    // must be told so, not that there is nothing to deregister.
    const bool existed = registry.MachineKeyExists(key);
    if (registry.DeleteMachineKey(key)) {
        inform(interactive, parent,
               QCoreApplication::translate("registration", "Plug-in %1 deregistered").arg(PlugInName),
               services::Icon::Information);
        return {Outcome::Deregistered, {}, {}};
    }
    const QString cause = registry::lastErrorMessage();
    if (!existed && !registry.MachineKeyExists(key)) {
        inform(
            interactive, parent,
            QCoreApplication::translate("registration", "Plug-in %1 does not exisit in the Windows registry")
                .arg(PlugInName),
            services::Icon::Information);
        return {Outcome::NotFound, {}, cause};
    }
    // The plug-in stays registered: directors must still be able to start it.
    waitForEnd(server);
    QString ignored; // the deletion's own failure is the one to report
    busactivation::restore(activation, &ignored);
    const Result result{Outcome::NotDeletable, {}, cause};
    inform(interactive, parent,
           QCoreApplication::translate("registration", "Plug-in %1 could not be deregistered: %2")
               .arg(PlugInName, failureText(result)),
           services::Icon::Error);
    return result;
}

QString failureText(const Result& result) {
    const QString cause =
        result.cause.isEmpty() ? QString() : QStringLiteral(" (") + result.cause + QLatin1Char(')');
    switch (result.outcome) {
    case Outcome::ServerStartFailed:
        return QCoreApplication::translate("registration",
                                           "the program could not be started to change its bus activation");
    case Outcome::WriteFailed:
        return QCoreApplication::translate("registration", "plug-in key %1: %2")
                   .arg(plugInKey(), unwrittenText(result.unwritten)) +
               cause;
    case Outcome::NotDeletable:
        return QCoreApplication::translate("registration", "plug-in key %1 could not be deleted")
                   .arg(plugInKey()) +
               cause;
    case Outcome::NewerRegistered:
    case Outcome::AlreadyRegistered:
    case Outcome::Registered:
    case Outcome::Updated:
    case Outcome::Deregistered:
    case Outcome::NotFound:
        break;
    }
    return QString();
}

} // namespace registration
