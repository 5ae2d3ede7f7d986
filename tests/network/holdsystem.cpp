// Opens one network's first system from a process of its own and holds it until stdin closes, so
// that a test meets a system opened by another application.

#include <QCoreApplication>
#include <QTextStream>

#include <objectserver.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: holdsystem DATABASE NETWORK\n");
        return 2;
    }
    try {
        objectserver::ObjectServer server(QString::fromLocal8Bit(argv[1]));
        server.open();
        objectserver::Network network = server.networks().item(QString::fromLocal8Bit(argv[2]));
        network.open();
        objectserver::System system = network.systems().item(1);
        system.open();
        std::printf("held\n");
        std::fflush(stdout);
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, stdin)) {
        }
    } catch (const objectserver::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
