// Test helper: opens one network's system in its own process and keeps it open until told.
// Usage: systemholder DATABASE NETWORK. Prints "opened" or "failed <number> <description>",
// then reads commands from stdin: "close" closes the system; "exit" and "quick-exit" end the process
// by std::exit() and std::quick_exit() with the system still open; end of input ends the process.

#include "objectserver.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    objectserver::ObjectServer server(arguments.at(1));
    try {
        server.open();
        objectserver::Network network = server.networks().item(arguments.at(2));
        network.open();
        objectserver::System system = network.systems().item(1);
        system.open();
        std::printf("opened\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "close") {
                system.close();
                std::printf("closed\n");
                std::fflush(stdout);
            } else if (line == "exit") {
                std::exit(0);
            } else if (line == "quick-exit") {
                std::quick_exit(0);
            }
        }
    } catch (const objectserver::Error& e) {
        std::printf("failed %08x %s\n", unsigned(e.number()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
