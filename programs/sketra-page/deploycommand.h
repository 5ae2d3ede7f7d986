#pragma once
// sketra-page deploy and rollback: pages sent to the devices' own servers.

#include <QString>
#include <QStringList>

// command is "deploy" or "rollback", arguments the words after it. argv is scrubbed of any
// password a device URL carries before it is refused. Returns the exit status.
int runDeployCommand(const QString& command, const QStringList& arguments, int argc, char** argv);
