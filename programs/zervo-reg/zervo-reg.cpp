// zervo-reg: lists, reads, writes, deletes and protects keys of the registry hive. It goes through
// the same registry functions the program uses, so what it shows is what the program sees.

#include "registry.h"
#include "toolio.h"
#include "translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace registry;

namespace {

// Exit status of every command that fails once its command line has been accepted; 0 means
// success.
constexpr int Failed = 1;

void printError(const QString& text) {
    std::fprintf(stderr, "zervo-reg: %s\n", qPrintable(text));
}

// Called right after a registry call returned something other than ERROR_SUCCESS, so the message
// printed is the registry layer's last error message for that call.
int failed() {
    printError(lastErrorMessage());
    return Failed;
}

// Help as the user typed the program, not as the kernel started it.
int printHelp(const QCommandLineParser& parser, const QString& command) {
    // The help text is handed to toolio::showCommandInUsage together with the name to show, e.g.
    // "zervo-reg list" for the list command and plain "zervo-reg" for the top-level parser.
    QString text = parser.helpText();
    const QString shown =
        command.isEmpty() ? QStringLiteral("zervo-reg") : QStringLiteral("zervo-reg ") + command;
    toolio::showCommandInUsage(text, shown);
    // Status 0 once the help reached standard output, Failed when writing it failed.
    return toolio::writeStandardOutput("zervo-reg", text.toLocal8Bit()) ? 0 : Failed;
}

int usageError(const QString& text, const QString& command) {
    return toolio::usageError("zervo-reg", text, command);
}

// One command's parser: its help, its arguments and their count. parse() returns false once the
// command has nothing more to do (help shown, or a wrong command line reported in status); after
// it, at(i) is the i-th argument as the registry's bytes (ISO-8859-1).
class Command {
public:
    // The arguments are the whole command line this parser will see, program name first, as main
    // builds it; positional arguments are declared afterwards through argument(), and all of them
    // must be declared before parse().
    Command(QString name, const char* description, const QStringList& arguments)
        : m_name(std::move(name))
        , m_arguments(arguments) {
        m_parser.setApplicationDescription(QCoreApplication::translate("zervo-reg", description));
        m_parser.addHelpOption();
    }
    QCommandLineParser& parser() { return m_parser; }
    // Each call declares one more positional argument and raises the count parse() demands; the
    // order of the calls is the order of the indices at() takes.
    void argument(const char* name, const char* description) {
        m_parser.addPositionalArgument(QLatin1String(name),
                                       QCoreApplication::translate("zervo-reg", description));
        ++m_expected;
    }
    void keyArgument() {
        argument("KEY", QT_TRANSLATE_NOOP("zervo-reg",
                                          "A backslash path below HKEY_LOCAL_MACHINE (\"\" for itself)."));
    }
    void nameArgument() {
        argument("NAME", QT_TRANSLATE_NOOP("zervo-reg", "The value's name (\"\" for the default value)."));
    }

    // The checks run in a fixed order: Qt's own parse errors, then --help, then the count, then
    // the character check. So "list --help" with no KEY shows the help instead of "missing
    // argument". With "set" and two arguments, 2 < 3 gives "missing argument".
    bool parse(int& status) {
        if (!m_parser.parse(m_arguments)) {
            status = usageError(m_parser.errorText(), m_name);
            return false;
        }
        if (m_parser.isSet(QStringLiteral("help"))) {
            status = printHelp(m_parser, m_name);
            return false;
        }
        const QStringList given = m_parser.positionalArguments();
        if (given.size() != m_expected) {
            status = usage(given.size() < m_expected
                               ? QCoreApplication::translate("zervo-reg", "missing argument")
                               : QCoreApplication::translate("zervo-reg", "too many arguments"));
            return false;
        }
        for (const QString& text : given) {
            // toLatin1 would turn a character above 0xff into '?', so such an argument is refused
            // rather than silently changed. An empty argument passes and becomes an empty byte
            // array, which is how "" names HKEY_LOCAL_MACHINE itself or the default value.
            const bool latin1 =
                std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xff; });
            if (!latin1) {
                status =
                    usage(QCoreApplication::translate("zervo-reg", "'%1' has characters outside ISO-8859-1")
                              .arg(text));
                return false;
            }
            m_bytes.append(text.toLatin1());
        }
        return true;
    }
    // Only valid after parse() returned true, and only for an index below the number of declared
    // arguments.
    const QByteArray& at(int index) const { return m_bytes.at(index); }

    // Prefixes the command name, e.g. "list: missing argument".
    int usage(const QString& problem) const {
        return usageError(m_name + QStringLiteral(": ") + problem, m_name);
    }

private:
    QString m_name;
    QStringList m_arguments;
    QCommandLineParser m_parser;
    // Number of argument() calls made so far.
    qsizetype m_expected = 0;
    QList<QByteArray> m_bytes;
};

// Closes the key however the command ends.
struct OpenKey {
    // 0 means no key is open, so the destructor closes nothing; RegOpenKeyExA or RegCreateKeyA
    // fill it in.
    HKEY handle = 0;
    ~OpenKey() {
        if (handle)
            RegCloseKey(handle);
    }
};

// A failed write to standard output (a full disk) is a failed command; a reader that went away
// ends the program quietly.
int writeOut(const QByteArray& bytes) {
    return toolio::writeStandardOutput("zervo-reg", bytes) ? 0 : Failed;
}

// A name as `list` prints it: as it is, unless it could be taken for something else (a line
// break or a tab in it would forge lines or columns): then between double quotes, with \n, \r,
// \t, \\, \" and \xHH for the bytes that need it.
QByteArray shownName(const QByteArray& name) {
    // A leading double quote is also quoted, so that a plain name can never be read as a quoted
    // one. A backslash in a plain name stays as it is, because only quoted names carry escapes:
    // a"b is printed as is, while "x is printed as "\"x".
    const bool plain = !name.startsWith('"') && std::none_of(name.begin(), name.end(), [](char c) {
        return uchar(c) < 0x20 || uchar(c) == 0x7f;
    });
    if (plain)
        return name;
    QByteArray shown = "\"";
    for (const char c : name) {
        switch (c) {
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\t':
            shown += "\\t";
            break;
        case '\\':
            shown += "\\\\";
            break;
        case '"':
            shown += "\\\"";
            break;
        default:
            // Example: byte 0x01 gives "1" from number(), padded to "01", so the output is \x01;
            // 0x7f gives \x7f.
            if (uchar(c) < 0x20 || uchar(c) == 0x7f)
                shown += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            else
                shown += c;
        }
    }
    return shown + '"';
}

int runList(const QStringList& arguments) {
    Command command(
        QStringLiteral("list"),
        QT_TRANSLATE_NOOP(
            "zervo-reg",
            "Prints the key's subkeys, one line 'key NAME' each in the order they were created,\n"
            "then its values, one line 'value<TAB>NAME<TAB>TYPE<TAB>HEX' each in the order they\n"
            "were first written: TYPE is the type number, HEX the data in lower-case hexadecimal.\n"
            "A NAME that holds a control character (a line break, a tab, ...) or begins with a\n"
            "double quote is printed between double quotes, with \\n, \\r, \\t, \\\\, \\\" and \\xHH\n"
            "(two hexadecimal digits) for the bytes that need it; every other NAME as it is."),
        arguments);
    command.keyArgument();
    int status = 0;
    if (!command.parse(status))
        return status;
    // constData() ends in a zero byte, which the A functions need; an empty path opens
    // HKEY_LOCAL_MACHINE itself.
    const QByteArray& path = command.at(0);
    OpenKey key;
    QList<QByteArray> names;
    QList<Value> values;
    // The || chain stops at the first failing call, and OpenKey closes the key on that return as
    // well.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.constData(), 0, KEY_READ, &key.handle) != ERROR_SUCCESS ||
        listSubkeys(key.handle, &names) != ERROR_SUCCESS || listValues(key.handle, &values) != ERROR_SUCCESS)
        return failed();
    // The whole listing is built before anything is written, so a failing registry call prints no
    // partial output.
    QByteArray out;
    for (const QByteArray& name : std::as_const(names))
        out += "key " + shownName(name) + '\n';
    for (const Value& value : std::as_const(values))
        out += "value\t" + shownName(value.name) + '\t' + QByteArray::number(value.type) + '\t' +
               value.data.toHex() + '\n';
    return writeOut(out);
}

int runQuery(const QStringList& arguments) {
    Command command(
        QStringLiteral("query"),
        QT_TRANSLATE_NOOP("zervo-reg",
                          "Prints a value's data and a line end: a dword (type 4) or qword (type 11) as a\n"
                          "decimal number, any other value as text: its bytes up to the first zero byte, as\n"
                          "they are (ISO-8859-1)."),
        arguments);
    command.keyArgument();
    command.nameArgument();
    int status = 0;
    if (!command.parse(status))
        return status;
    const QByteArray& path = command.at(0);
    const QByteArray& name = command.at(1);
    OpenKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.constData(), 0, KEY_READ, &key.handle) != ERROR_SUCCESS)
        return failed();
    QByteArray data(64, '\0'); // never a null buffer: that would only ask for the size
    quint32 size = 0;
    quint32 type = 0;
    // On ERROR_MORE_DATA the call puts the needed size in size; the buffer is resized and the
    // query repeated until it fits. Each pass resets size to the buffer's length, because the
    // previous call overwrote it.
    for (;;) {
        size = quint32(data.size());
        const LONG result = RegQueryValueExA(key.handle, name.constData(), nullptr, &type,
                                             reinterpret_cast<quint8*>(data.data()), &size);
        if (result == ERROR_SUCCESS)
            break;
        if (result != ERROR_MORE_DATA)
            return failed();
        data.resize(qsizetype(size)); // room for the value as it is now; it may grow before the next call
    }
    // After success, size is the number of bytes written, so the unused tail of the buffer is
    // dropped: a dword leaves 4 of the 64 bytes.
    data.truncate(qsizetype(size));
    // Numbers are stored little-endian; one of another size is shown as the bytes it holds.
    if (type == REG_DWORD && size == 4)
        return writeOut(QByteArray::number(qFromLittleEndian<quint32>(data.constData())) + '\n');
    if (type == REG_QWORD && size == 8)
        return writeOut(QByteArray::number(qFromLittleEndian<quint64>(data.constData())) + '\n');
    // Example: the bytes "abc\0def" print as "abc"; data without a zero byte is printed whole.
    if (const qsizetype zero = data.indexOf('\0'); zero >= 0)
        data.truncate(zero);
    return writeOut(data + '\n');
}

// The value's bytes for its type as written on the command line; empty problem when it is valid.
QString encode(const QString& type, const QByteArray& text, quint32& number, QByteArray& data) {
    // Text types store the argument's bytes unchanged; no terminating zero is added.
    if (type == QLatin1String("sz") || type == QLatin1String("expand_sz")) {
        number = type == QLatin1String("sz") ? REG_SZ : REG_EXPAND_SZ;
        data = text;
        return {};
    }
    if (type == QLatin1String("binary")) {
        number = REG_BINARY;
        // An empty text passes (even length, no digit to fail) and writes an empty binary value;
        // "ab" becomes the single byte 0xab, while "abc" is refused for its odd length.
        const bool hex =
            text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            });
        if (!hex)
            return QCoreApplication::translate("zervo-reg",
                                               "binary data must be pairs of hexadecimal digits, not '%1'")
                .arg(QString::fromLatin1(text));
        data = QByteArray::fromHex(text);
        return {};
    }
    if (type == QLatin1String("dword")) {
        number = REG_DWORD;
        // Digits only: no sign, no blank before or after.
        bool ok = !text.isEmpty() &&
                  std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The digit check accepts "4294967296", but toUInt then reports the overflow through ok,
        // so the value is refused. An empty text is refused before toUInt is ever called.
        const uint value = ok ? text.toUInt(&ok, 10) : 0;
        if (!ok)
            return QCoreApplication::translate(
                       "zervo-reg", "a dword must be a whole number from 0 to 4294967295, not '%1'")
                .arg(QString::fromLatin1(text));
        // Example: 1 is stored as the bytes 01 00 00 00.
        data.resize(4);
        qToLittleEndian<quint32>(value, data.data());
        return {};
    }
    // Types are compared exactly and case-sensitively, so "SZ" ends up here as unknown.
    return QCoreApplication::translate("zervo-reg", "unknown type '%1' (sz, expand_sz, binary or dword)")
        .arg(type);
}

int runSet(const QStringList& arguments) {
    Command command(
        QStringLiteral("set"),
        QT_TRANSLATE_NOOP(
            "zervo-reg",
            "Writes a value, creating the key and every key above it that is missing. Text\n"
            "(sz, expand_sz) is stored as its ISO-8859-1 bytes without a terminating zero, binary\n"
            "data is given in hexadecimal, a dword in decimal (stored as 4 little-endian bytes).\n"
            "Put -- before a DATA that starts with '-'."),
        arguments);
    command.keyArgument();
    command.nameArgument();
    command.argument("DATA", QT_TRANSLATE_NOOP("zervo-reg", "The value's data."));
    // The default makes value() return "sz" when --type is absent.
    const QCommandLineOption typeOption(
        QStringLiteral("type"),
        QCoreApplication::translate("zervo-reg", "sz, expand_sz, binary or dword (default: sz)."),
        QStringLiteral("TYPE"), QStringLiteral("sz"));
    // Added before parse(), so that Command's parser accepts --type instead of reporting it as
    // unknown.
    command.parser().addOption(typeOption);
    int status = 0;
    if (!command.parse(status))
        return status;
    const QByteArray& path = command.at(0);
    const QByteArray& name = command.at(1);
    const QByteArray& text = command.at(2);
    quint32 type = 0;
    QByteArray data;
    // The data is checked before any key is opened or created, so a wrong DATA or TYPE creates no
    // key.
    if (const QString problem = encode(command.parser().value(typeOption), text, type, data);
        !problem.isEmpty())
        return command.usage(problem);
    OpenKey key;
    // data.size() is the length written, so an empty sz value stores zero bytes; the key path is
    // created as needed, and OpenKey closes it on every return.
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path.constData(), &key.handle) != ERROR_SUCCESS ||
        RegSetValueExA(key.handle, name.constData(), 0, type,
                       reinterpret_cast<const quint8*>(data.constData()),
                       quint32(data.size())) != ERROR_SUCCESS)
        return failed();
    return 0;
}

int runDelete(const QStringList& arguments) {
    Command command(QStringLiteral("delete"),
                    QT_TRANSLATE_NOOP(
                        "zervo-reg",
                        "Deletes the key with its values and everything below it, all at once: when a part\n"
                        "of the tree is protected, or anything else fails, nothing is deleted."),
                    arguments);
    command.argument("KEY", QT_TRANSLATE_NOOP("zervo-reg", "A backslash path below HKEY_LOCAL_MACHINE."));
    int status = 0;
    if (!command.parse(status))
        return status;
    const QByteArray& path = command.at(0);
    // Unlike the other commands, an empty KEY is refused here before deleteTree is reached.
    if (path.isEmpty())
        return command.usage(
            QCoreApplication::translate("zervo-reg", "HKEY_LOCAL_MACHINE itself cannot be deleted"));
    return deleteTree(HKEY_LOCAL_MACHINE, path.constData()) == ERROR_SUCCESS ? 0 : failed();
}

int runProtect(const QStringList& arguments, bool on) {
    // The same name appears in the command's help and in its usage errors.
    const QString name = on ? QStringLiteral("protect") : QStringLiteral("unprotect");
    Command command(
        name,
        on ? QT_TRANSLATE_NOOP(
                 "zervo-reg", "Protects the key and everything below it: no subkey can be created there, no\n"
                              "value written and no key deleted. Reading still works.")
           : QT_TRANSLATE_NOOP("zervo-reg",
                               "Lifts the key's protection. A key below a protected key stays protected."),
        arguments);
    command.keyArgument();
    int status = 0;
    if (!command.parse(status))
        return status;
    // The bytes are turned back into a QString from ISO-8859-1; nothing is lost, since parse()
    // accepted only characters in that range.
    return setProtected(QString::fromLatin1(command.at(0)), on) == ERROR_SUCCESS ? 0 : failed();
}

} // namespace

int main(int argc, char* argv[]) {
    // Set up before anything is written, so that a closed output is handled from the first byte
    // on.
    toolio::letClosedOutputEndProgram();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zervo-reg"));
    // Before anything is said, --help included; Qt's own catalog words the parser's part of the help.
    toolio::loadTranslations({QStringLiteral("sketra-tools"), QStringLiteral("qtbase")});

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "zervo-reg",
        "Reads and changes the registry hive: the keys below HKEY_LOCAL_MACHINE and their values.\n\n"
        "Commands:\n"
        "  list KEY             print the key's subkeys and values\n"
        "  query KEY NAME       print a value's data (a number for a dword or qword, else text)\n"
        "  set KEY NAME DATA    write a value, creating the keys on the way (--type for others than text)\n"
        "  delete KEY           delete the key and everything below it, all or nothing\n"
        "  protect KEY          refuse every change to the key and below it\n"
        "  unprotect KEY        lift that protection\n\n"
        "KEY is a backslash path below HKEY_LOCAL_MACHINE (\"\" for itself); NAME \"\" is the key's default\n"
        "value. 'list' prints a name holding a line break or another control character between\n"
        "double quotes, escaped ('zervo-reg list --help' says how). 'zervo-reg COMMAND --help'\n"
        "describes a command. Without --registry the hive is $ZERVO_REGISTRY, else\n"
        "/var/lib/zervo/registry.db (only root can write there). A file that is not a sound hive is\n"
        "refused (status 1) and never changed.\n"
        "ZERVO_REGISTRY_READONLY=1 opens the hive read-only: inspect a hive without any risk of\n"
        "changing it."));
    const QCommandLineOption registryOption(
        QStringLiteral("registry"),
        QCoreApplication::translate("zervo-reg", "The hive file (instead of $ZERVO_REGISTRY)."),
        QStringLiteral("FILE"));
    parser.addOption(registryOption);
    parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QCoreApplication::translate("zervo-reg", "list, query, set, delete, protect or unprotect."));
    // Everything after the command word, options included, is left for the command's own parser:
    // "zervo-reg list --help" reaches list's help, and --registry is only seen when it comes
    // before the command.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText(), {});
    const QStringList positionals = parser.positionalArguments();
    // --help and --version are honoured only without a command; with "zervo-reg --help list", list
    // runs and the help is not shown.
    if (positionals.isEmpty()) {
        if (parser.isSet(QStringLiteral("help")))
            return printHelp(parser, {});
        if (parser.isSet(versionOption))
            return writeOut(toolio::versionLine("zervo-reg"));
        return usageError(QCoreApplication::translate("zervo-reg", "no command given"), {});
    }
    // An empty --registry is refused. Otherwise the file goes into ZERVO_REGISTRY before any
    // registry call, which is where the help says the hive is taken from.
    if (parser.isSet(registryOption)) {
        if (parser.value(registryOption).isEmpty())
            return usageError(QCoreApplication::translate("zervo-reg", "--registry needs a file name"), {});
        qputenv("ZERVO_REGISTRY", parser.value(registryOption).toLocal8Bit());
    }

    const QString command = positionals.first();
    // A command's parser expects the program name first.
    const QStringList commandArguments =
        QStringList{QCoreApplication::arguments().constFirst()} + positionals.mid(1);
    if (command == QLatin1String("list"))
        return runList(commandArguments);
    if (command == QLatin1String("query"))
        return runQuery(commandArguments);
    if (command == QLatin1String("set"))
        return runSet(commandArguments);
    if (command == QLatin1String("delete"))
        return runDelete(commandArguments);
    if (command == QLatin1String("protect"))
        return runProtect(commandArguments, true);
    if (command == QLatin1String("unprotect"))
        return runProtect(commandArguments, false);
    // Command words are matched exactly, so "List" is reported as unknown.
    return usageError(QCoreApplication::translate("zervo-reg", "unknown command '%1'").arg(command), {});
}
