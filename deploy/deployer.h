#pragma once
// Sending pages to devices: each device's folder is read first, only new and changed files are
// sent, each through a temporary name renamed into place, and the page it replaces is kept as
// NAME.bak. Devices are worked on side by side, each bounded by its own timeout.
//
// The callbacks are called from worker threads, one call at a time; nothing is printed here.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "devicelist.h"
#include "remotefolder.h"

namespace deploy {

// A file to send: its name on the device and its bytes.
struct LocalFile {
    QString name;
    QByteArray bytes;
    QString refusal; // not empty: not sent unless forced (tags that do not check), and why
};

enum class FileState { New, Changed, Unchanged, TooLarge, Failed };
// "new", "changed", "unchanged", "too large", "failed"
QString stateWord(FileState state);

struct FileResult {
    QString name;
    FileState state = FileState::Failed;
    QString reason; // too large and failed: why
};

struct DeviceResult {
    Device device;
    std::vector<FileResult> files;
    bool ok = false;        // every file sent or unchanged (dry run: could be)
    bool changes = false;   // something was (dry run: would be) sent
    QString failure;        // !ok: the first reason
};

struct DeployOptions {
    ConnectionSettings connection; // its cancel stops every device: "cancelled" where it stopped

    bool dryRun = false;
    bool force = false; // send files with a refusal
    int jobs = 4;
};

struct Callbacks {
    std::function<void(const QString& deviceLabel)> started;
    std::function<void(const DeviceResult&)> finished;
};

// What a deploy did to a device, or would do in a dry run: "sent (1 new, 0 changed, 2 unchanged)",
// "unchanged" or "failed: REASON".
QString deviceSummary(const DeviceResult& result, bool dryRun);

// The temporary name a file is uploaded under, and the backup of the page it replaces.
QString temporaryName(const QString& name);
QString backupName(const QString& name);

// A file name a device folder can take: no folder separator, no control character.
bool acceptableFileName(const QString& name);

// Results in the devices' order.
std::vector<DeviceResult> deployFiles(const std::vector<Device>& devices, const std::vector<LocalFile>& files,
                                      const DeployOptions& options, const Callbacks& callbacks = {});

// Puts NAME.bak back as NAME; the page it replaces becomes NAME.bak, so a second rollback undoes
// the first. A device without the backup fails with "no backup NAME.bak on the device".
std::vector<DeviceResult> rollbackFile(const std::vector<Device>& devices, const QString& name,
                                       const DeployOptions& options, const Callbacks& callbacks = {});

} // namespace deploy
