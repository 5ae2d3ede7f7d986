// sketra-director: a director by hand. One connection to the session bus holds the plug-in objects
// it creates for as long as it runs (an object goes when its creator leaves the bus), so a person
// or a script can create an object, open a network, show the wizard and send commands in turn.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTextStream>

#include <cstdio>
#include <limits>

#include "toolio.h"
#include "translations.h"

namespace {

const QString busName = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");
const QString factoryPath = QStringLiteral("/KalvexOrvaneSketraUtility/ZervoPlugInAPI");
const QString factoryInterface = QStringLiteral("KalvexOrvaneSketraUtility.ClassFactory");
const QString plugInInterface = QStringLiteral("KalvexOrvaneSketraUtility.ZervoPlugInAPI");

const char* const help = QT_TRANSLATE_NOOP(
    "sketra-director",
    "Usage: sketra-director [STEP...]\n"
    "Drives the plug-in over the session bus on one connection. Steps are run in order; without\n"
    "steps, or after the step 'wait', they are read from standard input, one a line.\n\n"
    "  create                 create a plug-in object (the bus starts the program when needed)\n"
    "  get NAME               read a property (Visible, networkname, Left, Version, ...)\n"
    "  set NAME VALUE         write a property through its Set method (SetVisible true, ...)\n"
    "  command N [CLASS [NAME]]\n"
    "                         SendCommand N (23 shows the wizard, 50 registers the plug-in) with\n"
    "                         the object class CLASS (0) and object name NAME (empty); prints the\n"
    "                         reply: the three values as they came back, separated by tabs\n"
    "  release                release the object\n"
    "  wait                   go on reading steps from standard input\n"
    "  quit                   leave (the objects go with this connection)\n\n"
    "  -h, --help             show this text\n"
    "  --version              show the version\n");

QByteArray helpText() {
    return QCoreApplication::translate("sketra-director", help).toLocal8Bit();
}

void printError(const QString& text) {
    std::fprintf(stderr, "sketra-director: %s\n", qPrintable(text));
}

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

QString g_object;

void say(const QString& text) {
    toolio::writeStandardOutput("sketra-director", (text + QLatin1Char('\n')).toLocal8Bit());
}

bool answered(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "sketra-director: %s: %s\n", qPrintable(reply.errorName()),
                     qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(busName, path, interface, method);
    message.setArguments(args);
    // No time limit: a member that shows a box answers once the box is closed.
    return bus().call(message, QDBus::Block, std::numeric_limits<int>::max());
}

// The value as the member's argument type: the interface's booleans, integers, or text.
QVariant typed(const QString& name, const QString& value) {
    static const QStringList booleans = {QStringLiteral("Visible"), QStringLiteral("Remote"),
                                         QStringLiteral("Minimized")};
    static const QStringList integers = {QStringLiteral("Height"), QStringLiteral("Width"),
                                         QStringLiteral("Left"), QStringLiteral("Top")};
    if (booleans.contains(name))
        return QVariant(value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                        value == QLatin1String("1"));
    if (integers.contains(name))
        return QVariant(value.toInt());
    return QVariant(value);
}

bool needObject() {
    if (g_object.isEmpty())
        printError(QCoreApplication::translate("sketra-director", "no object: 'create' first"));
    return !g_object.isEmpty();
}

// Runs one step; false ends the program with a failure when steps come from the command line.
bool runStep(const QStringList& words, bool& wait, bool& quit) {
    const QString verb = words.value(0);
    if (verb.isEmpty())
        return true;
    if (verb == QLatin1String("create")) {
        const QDBusMessage reply = call(factoryPath, factoryInterface, QStringLiteral("CreateObject"), {});
        if (!answered(reply))
            return false;
        g_object = reply.arguments().value(0).value<QDBusObjectPath>().path();
        say(g_object);
        return true;
    }
    if (verb == QLatin1String("get") && words.size() == 2) {
        if (!needObject())
            return false;
        const QDBusMessage reply = call(g_object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {plugInInterface, words.at(1)});
        if (!answered(reply))
            return false;
        say(reply.arguments().value(0).value<QDBusVariant>().variant().toString());
        return true;
    }
    if (verb == QLatin1String("set") && words.size() >= 3) {
        if (!needObject())
            return false;
        const QString value = words.mid(2).join(QLatin1Char(' '));
        return answered(call(g_object, plugInInterface, QStringLiteral("Set") + words.at(1),
                             {typed(words.at(1), value)}));
    }
    if (verb == QLatin1String("command") && words.size() >= 2) {
        if (!needObject())
            return false;
        const QDBusMessage reply =
            call(g_object, plugInInterface, QStringLiteral("SendCommand"),
                 {words.at(1).toInt(), QVariant::fromValue(short(words.value(2).toShort())),
                  words.mid(3).join(QLatin1Char(' '))});
        if (!answered(reply))
            return false;
        QStringList values;
        for (const QVariant& value : reply.arguments())
            values.append(value.toString());
        say(values.join(QLatin1Char('\t')));
        return true;
    }
    if (verb == QLatin1String("release")) {
        if (!needObject())
            return false;
        const bool ok = answered(call(factoryPath, factoryInterface, QStringLiteral("Release"),
                                      {QVariant::fromValue(QDBusObjectPath(g_object))}));
        g_object.clear();
        return ok;
    }
    if (verb == QLatin1String("wait")) {
        wait = true;
        return true;
    }
    if (verb == QLatin1String("quit")) {
        quit = true;
        return true;
    }
    printError(
        QCoreApplication::translate("sketra-director", "unknown step: %1").arg(words.join(QLatin1Char(' '))));
    std::fputs(helpText().constData(), stderr);
    return false;
}

// Whether runStep() knows the step: its verb and the number of its words.
bool isStep(const QStringList& words) {
    const QString verb = words.value(0);
    const qsizetype count = words.size();
    if (verb == QLatin1String("get"))
        return count == 2;
    if (verb == QLatin1String("set"))
        return count >= 3;
    if (verb == QLatin1String("command"))
        return count >= 2;
    return verb == QLatin1String("create") || verb == QLatin1String("release") ||
           verb == QLatin1String("wait") || verb == QLatin1String("quit");
}

// "set networkname Harbour Office" as given on the command line: each step begins with its verb.
QList<QStringList> stepsOf(const QStringList& arguments) {
    static const QStringList verbs = {
        QStringLiteral("create"),  QStringLiteral("get"),  QStringLiteral("set"), QStringLiteral("command"),
        QStringLiteral("release"), QStringLiteral("wait"), QStringLiteral("quit")};
    QList<QStringList> steps;
    for (const QString& word : arguments) {
        if (verbs.contains(word) || steps.isEmpty())
            steps.append(QStringList());
        steps.last().append(word);
    }
    return steps;
}

} // namespace

int main(int argc, char** argv) {
    toolio::letClosedOutputEndProgram();
    QCoreApplication app(argc, argv);
    // Before anything is said, --help included; Qt's own catalog words the parser's part of the help.
    toolio::loadTranslations({QStringLiteral("sketra-tools"), QStringLiteral("qtbase")});
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h")))
        return toolio::writeStandardOutput("sketra-director", helpText()) ? 0 : 1;
    if (arguments.contains(QLatin1String("--version")))
        return toolio::writeStandardOutput("sketra-director", toolio::versionLine("sketra-director")) ? 0 : 1;
    // Options come before the first step; a step's values may begin with a dash ("set Left -10").
    if (const QString first = arguments.value(0); first.startsWith(QLatin1Char('-'))) {
        const QString name = first.mid(first.startsWith(QLatin1String("--")) ? 2 : 1);
        return toolio::usageError(
            "sketra-director",
            QCoreApplication::translate("sketra-director", "Unknown option '%1'.").arg(name));
    }
    // A wrong step on the command line is a wrong command line: nothing is run.
    for (const QStringList& step : stepsOf(arguments)) {
        if (!isStep(step))
            return toolio::usageError("sketra-director",
                                      QCoreApplication::translate("sketra-director", "unknown step: %1")
                                          .arg(step.join(QLatin1Char(' '))));
    }
    if (!bus().isConnected()) {
        printError(QCoreApplication::translate("sketra-director", "no session bus: %1")
                       .arg(bus().lastError().message()));
        return 1;
    }
    bool wait = arguments.isEmpty();
    bool quit = false;
    for (const QStringList& step : stepsOf(arguments)) {
        if (!runStep(step, wait, quit))
            return 1;
        if (quit)
            return 0;
    }
    if (!wait)
        return 0;
    QTextStream input(stdin);
    QString line;
    while (!quit && input.readLineInto(&line)) {
        // Words as a shell would not split them: "set networkname Harbour Office" keeps the blank.
        QStringList words = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        runStep(words, wait, quit);
    }
    return 0;
}
