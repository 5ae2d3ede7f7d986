#include "networkopener.h"

#include <objectserver.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

namespace {
// Asked for when shown, so that they come in the language loaded by then.
QString wizardTitle() {
    return QCoreApplication::translate("NetworkOpener", "Orvane Sketra Utility");
}
QString noNetworksText() {
    return QCoreApplication::translate(
        "NetworkOpener", "No Zervo networks were found. Please make sure you have at least one network in "
                         "the global Zervo database.");
}
QString unreadableDatabaseText() {
    return QCoreApplication::translate(
        "NetworkOpener", "Unable to open the global Zervo database. Please make sure it exists and is a "
                         "Zervo network database.");
}
QString systemNotOpenedText() {
    return QCoreApplication::translate(
        "NetworkOpener", "Unable to open network. Please make sure it is not opened by another Zervo "
                         "application and that the Zervo database exists.");
}
QString noTaviksText() {
    return QCoreApplication::translate(
        "NetworkOpener", "No Orvane Taviks were found in this network. Please select a network containing "
                         "an Orvane Tavik and try again.");
}
// A word the shell reads back unchanged: anything but plain characters goes in single quotes.
QString shellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+,:=@%-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString text = word;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Which database holds no network, and the command that imports the sample network into it. A
// site server's connection string may hold a password: it is named, never written out.
QString noNetworksHint(const objectserver::ObjectServer& server) {
    const QString path = server.databasePath();
    if (path.isEmpty()) {
        QString command = sampleImportCommand(QStringLiteral("CONNECTION"));
        command.replace(QStringLiteral("--database CONNECTION"), QStringLiteral("--server CONNECTION"));
        return QCoreApplication::translate(
                   "NetworkOpener", "%1 holds no network; to import the sample network, run (CONNECTION "
                                    "being the server's connection string):\n  %2")
            .arg(server.shownName(), command);
    }
    return QCoreApplication::translate("NetworkOpener",
                                       "%1 holds no network; to import the sample network, run:\n  %2")
        .arg(QDir::toNativeSeparators(path), sampleImportCommand(path));
}
} // namespace

QString sampleImportCommand(const QString& databasePath) {
    // The tool and the sample sit beside this program, installed or in a build folder.
    const QString programs = QCoreApplication::applicationDirPath();
    const QString tool = programs + QStringLiteral("/zervo-netdb");
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("zervo-netdb"));
    const bool byName = !onPath.isEmpty() &&
                        QFileInfo(onPath).canonicalFilePath() == QFileInfo(tool).canonicalFilePath();
    QStringList words{byName ? QStringLiteral("zervo-netdb") : tool};
    const QString userDefault = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/zervo/network.db");
    if (QDir::cleanPath(databasePath) != QDir::cleanPath(userDefault))
        words << QStringLiteral("--database") << databasePath;
    words << QStringLiteral("import")
          << QDir::cleanPath(programs + QStringLiteral("/" SKETRA_DATA_FROM_BIN "/sample-network.json"));
    for (QString& word : words)
        word = shellWord(word);
    return words.join(QLatin1Char(' '));
}

NetworkOpener::NetworkOpener(objectserver::ObjectServer& server, OpeningView& view,
                             std::function<bool()> startedByDirector,
                             std::function<QString()> currentNetworkName)
    : m_server(server)
    , m_view(view)
    , m_startedByDirector(std::move(startedByDirector))
    , m_currentNetworkName(std::move(currentNetworkName))
    , m_scan(view) {}

void NetworkOpener::loadNetworkList(NetworkListView& list) {
    m_view.setEngineeredMarkVisible(false);

    QStringList names;
    try {
        if (!m_server.isOpen())
            m_server.open();
        if (m_startedByDirector()) {
            // The first plug-in object loads the window before its director names a network: there
            // is nothing to scan yet, and a scan of no network would leave "Scanning  database..."
            // on the window the director shows. The director's Next opens the network it named.
            if (!m_currentNetworkName().isEmpty())
                openSelectedNetwork();
            return;
        }
        list.clearNetworks();
        m_view.setStatus(QCoreApplication::translate("NetworkOpener", "Opening network list..."));
        const auto networks = m_server.networks();
        for (const objectserver::Network& network : networks.items())
            names.append(network.name());
    } catch (const objectserver::Error& error) {
        // Without a readable database the wizard has nothing to offer: say why and end, as the
        // database without networks does, before any half-filled list is shown.
        m_view.setStatus(QCoreApplication::translate(
            "NetworkOpener", "Opening network list... Unable to open the global Zervo database."));
        // A site server's reason (which server, and why) is wanted in the session's log as well:
        // the box may be on a screen nobody watches. The message names no password.
        if (m_server.databasePath().isEmpty()) {
            std::fprintf(stderr, "sketra: %s\n", qPrintable(error.description()));
            std::fflush(stderr);
        }
        // The file's text is about a file; a server's reason (which server, and why) comes first.
        m_view.tell(m_server.databasePath().isEmpty()
                        ? error.description()
                        : unreadableDatabaseText() + QStringLiteral("\n\n") + error.description(),
                    OpeningView::Notice::Error, wizardTitle());
        m_view.endProgram(1);
        return;
    }

    if (names.isEmpty()) {
        m_view.setStatus(QCoreApplication::translate(
            "NetworkOpener", "Opening in network list... No Zervo networks found in global database."));
        // Started from the menu, standard error is seen by nobody: the box itself says which
        // database is empty and how to get a network to work on, and standard error says it too.
        const QString hint = noNetworksHint(m_server);
        m_view.tell(noNetworksText() + QStringLiteral("\n\n") + hint, OpeningView::Notice::Error,
                    wizardTitle());
        std::fprintf(stderr, "sketra: %s\n", qPrintable(hint));
        std::fflush(stderr);
        m_view.endProgram(1);
        return;
    }
    for (const QString& name : names)
        list.appendNetwork(name);
    list.selectFirstNetwork();
    m_view.setStatus(QCoreApplication::translate("NetworkOpener", "Opening network list... Done."));
}

template <class Step> void NetworkOpener::attempt(Step&& step) {
    try {
        step();
    } catch (const objectserver::Error& error) {
        m_pending = Failure{error.number(), error.description()};
    } catch (const std::exception& error) {
        m_pending = Failure{0, QString::fromLocal8Bit(error.what())};
    }
}

bool NetworkOpener::openSelectedNetwork() {
    using Bar = OpeningView::Bar;
    // Each step below is skipped when it fails; its failure stays pending until the engineered-mode
    // check or the system check looks at it.
    m_pending.reset();
    m_scan.resetCounters();
    // Reading a whole domain's tree from the file takes seconds: the window keeps repainting.
    m_server.setWhileReading([this] { m_scan.letEventsRun(); });
    const auto stopLettingEventsRun = qScopeGuard([this] { m_server.setWhileReading({}); });

    attempt([&] { m_view.setEngineeredMarkVisible(false); });
    attempt([&] { m_view.treeSink().clear(); });
    const QString name = m_currentNetworkName();
    const auto firstSystem = [&] { return m_server.networks().item(name).systems().item(1); };

    if (!m_startedByDirector()) {
        attempt([&] {
            for (Bar bar : {Bar::OpeningSystem, Bar::Subsystems, Bar::Devices, Bar::NVs})
                m_view.setBar(bar, 0);
        });

        bool alreadyOpen = false;
        attempt([&] { alreadyOpen = m_server.networks().item(name).isOpen(); });
        if (!alreadyOpen) {
            objectserver::Collection<objectserver::Network> networks;
            attempt([&] { networks = m_server.networks(); });
            for (objectserver::Network network : networks.items()) {
                bool open = true; // a network that cannot tell is closed too
                attempt([&] { open = network.isOpen(); });
                if (open)
                    attempt([&] { network.close(); });
            }
            attempt([&] { m_view.setBar(Bar::OpeningSystem, 33); });
            attempt([&] {
                m_view.setStatus(
                    QCoreApplication::translate("NetworkOpener", "Opening %1 network...").arg(name));
            });
            attempt([&] {
                objectserver::Network network = m_server.networks().item(name);
                network.open();
            });
        }

        attempt([&] {
            m_view.setStatus(
                QCoreApplication::translate("NetworkOpener", "Opening %1 network... Done.").arg(name));
        });
        attempt([&] {
            m_view.setStatus(QCoreApplication::translate("NetworkOpener", "Opening %1 system...").arg(name));
        });
        attempt([&] { m_view.setBar(Bar::OpeningSystem, 66); });

        attempt([&] {
            objectserver::NetworkServiceDevice device = firstSystem().networkServiceDevice();
            device.setNetworkInterfaceNone();
        });

        if (m_pending && (m_pending->number == objectserver::errors::ModeConflict ||
                          m_pending->description == objectserver::modeConflictDescription())) {
            // Used in the mode that is already active: no engineered mode.
            attempt([&] { m_view.setEngineeredMarkVisible(false); });
            m_pending.reset();
        } else if (m_pending) {
            // The network database failing is the wizard's own trouble, shown under its title.
            m_view.tell(
                QCoreApplication::translate("NetworkOpener", "Zervo Error: %1").arg(m_pending->description),
                OpeningView::Notice::None,
                objectserver::errors::isDatabaseFailure(m_pending->number) ? wizardTitle() : QString());
            m_view.setNavigationEnabled(true, true);
            m_view.returnToStep(1);
            return false;
        } else {
            attempt([&] { m_view.setEngineeredMarkVisible(true); });
        }

        attempt([&] {
            objectserver::System system = firstSystem();
            system.open();
        });

        if (m_pending) {
            attempt([&] {
                m_view.setStatus(
                    QCoreApplication::translate("NetworkOpener", "Opening %1 system... Unable to open.")
                        .arg(name));
            });
            // Another program holding the network is what the usual text is about (followed by the
            // network and the holder, as the lock names them); a lock file that cannot be made is a
            // different cause and is named as it is.
            const bool ownFailure = objectserver::errors::isDatabaseFailure(m_pending->number);
            m_view.tell(
                ownFailure ? QCoreApplication::translate("NetworkOpener", "Unable to open network. %1")
                                 .arg(m_pending->description)
                           : QString(systemNotOpenedText() + QStringLiteral("\n\n") + m_pending->description),
                OpeningView::Notice::Warning, wizardTitle());
            m_view.setNavigationEnabled(true, true);
            m_view.returnToStep(1);
            return false;
        }
    }

    attempt([&] {
        m_view.setStatus(
            QCoreApplication::translate("NetworkOpener", "Opening %1 system... Done.").arg(name));
    });
    attempt([&] { m_view.setBar(Bar::OpeningSystem, 100); });
    attempt([&] {
        m_view.setStatus(QCoreApplication::translate("NetworkOpener", "Scanning %1 database...").arg(name));
    });
    attempt([&] { m_scan.buildNetworkTree(firstSystem()); });
    attempt([&] {
        m_view.setStatus(
            QCoreApplication::translate("NetworkOpener", "Scanning %1 database... Done.").arg(name));
    });
    if (const std::optional<QString>& failure = m_scan.databaseFailure())
        m_view.tell(QCoreApplication::translate(
                        "NetworkOpener", "The network database failed while the network was read, so the "
                                         "tree may be incomplete.\n\n%1")
                        .arg(*failure),
                    OpeningView::Notice::Error, wizardTitle());

    if (m_view.tavikLocationSelected() && m_scan.tavikCount() == 0) {
        m_view.tell(noTaviksText(), OpeningView::Notice::Information, wizardTitle());
        m_view.setNextEnabled(true);
        m_view.returnToStep(0);
        return false;
    }
    return true;
}
