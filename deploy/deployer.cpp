/*
 * Deploys pages to a list of devices and rolls them back, each device on its own. deployDevice
 * first reads each file's current copy to class it as new, changed or unchanged. It lists the
 * folder when new files or a byte budget need it, and fails the whole device before any upload if
 * anything went wrong. Only then does send upload each new or changed file under a temporary name,
 * check it, and rename it into place, keeping the old page as the backup. rollbackDevice swaps the
 * backup and the current page through the temporary name, and runAll runs either one over a pool
 * of threads, writing each result to its device's slot and serialising the callbacks under one
 * mutex.
 */
#include "deployer.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <thread>

namespace deploy {

// FileState::Failed and any value outside the enumeration both reach the final return and read
// "failed".
QString stateWord(FileState state) {
    switch (state) {
    case FileState::New:
        return QStringLiteral("new");
    case FileState::Changed:
        return QStringLiteral("changed");
    case FileState::Unchanged:
        return QStringLiteral("unchanged");
    case FileState::TooLarge:
        return QStringLiteral("too large");
    case FileState::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// A failed device shows its first failure, and a device with no changes shows "unchanged" whatever
// its files. Otherwise the counts come from the five-slot array indexed by the enum; too large and
// failed files are counted but not shown. Two new files and one unchanged file give "sent (2 new,
// 0 changed, 1 unchanged)".
QString deviceSummary(const DeviceResult& result, bool dryRun) {
    if (!result.ok)
        return QStringLiteral("failed: ") + result.failure;
    if (!result.changes)
        return QStringLiteral("unchanged");
    int counts[5] = {};
    for (const FileResult& f : result.files)
        ++counts[int(f.state)];
    return QStringLiteral("%1 (%2 new, %3 changed, %4 unchanged)")
        .arg(dryRun ? QStringLiteral("would send") : QStringLiteral("sent"),
             QString::number(counts[int(FileState::New)]), QString::number(counts[int(FileState::Changed)]),
             QString::number(counts[int(FileState::Unchanged)]));
}

// For "index.html" the temporary name is ".index.html.sketra-tmp" and the backup is
// "index.html.bak".
QString temporaryName(const QString& name) { return u'.' + name + QStringLiteral(".sketra-tmp"); }
QString backupName(const QString& name) { return name + QStringLiteral(".bak"); }

// Rejects "", "." and "..", any '/' or '\', and control characters below 0x20 or DEL, so both
// "a/b.html" and a name holding a tab fail.
bool acceptableFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

namespace {

QString cancelledReason() {
    return QCoreApplication::translate("deploy", "cancelled, the device's page is unchanged");
}

// Only the first failure on a device is recorded in result.failure, as "NAME: REASON"; later calls
// set only the file's state and reason. deployDevice later takes the text before the first ':' as
// the file name.
void fail(DeviceResult& result, FileResult& file, const QString& reason) {
    file.state = FileState::Failed;
    file.reason = reason;
    if (result.failure.isEmpty())
        result.failure = file.name + QStringLiteral(": ") + reason;
}

// The new bytes go under the temporary name and are read back before anything else moves: a
// connection cut mid-file can end in a short file the server took for whole. Then the old page
// becomes the backup and the temporary file takes its name; if that last rename fails, the backup
// is put back. Every failure removes the temporary file where the server lets it.
QString send(RemoteFolder& folder, const QString& name, const QByteArray& bytes, bool replacing) {
    // Returns an empty string on success and the reason otherwise; dropTemporary removes the
    // temporary file without checking whether that worked, then passes the reason through.
    const QString temporary = temporaryName(name);
    auto dropTemporary = [&](const QString& reason) {
        folder.remove(temporary);
        return reason;
    };
    if (const Outcome up = folder.upload(temporary, bytes); !up.ok)
        return dropTemporary(up.cancelled ? cancelledReason()
                                          : QCoreApplication::translate(
                                                "deploy", "upload failed, the device's page is unchanged: %1")
                                                .arg(up.reason));
    QByteArray back;
    if (const Outcome check = folder.read(temporary, back); !check.ok)
        return dropTemporary(
            check.cancelled ? cancelledReason()
                            : QCoreApplication::translate(
                                  "deploy", "cannot read the upload back, the device's page is unchanged: %1")
                                  .arg(check.reason));
    // Any difference in length or content counts: a short upload of 900 of 1,000 bytes is reported
    // as "900 of 1000 bytes".
    if (back != bytes)
        return dropTemporary(
            QCoreApplication::translate(
                "deploy", "the upload arrived with %1 of %2 bytes or altered; the device's page is unchanged")
                .arg(back.size())
                .arg(bytes.size()));
    // The last moment a cancel leaves the device as it was; past it the renames run to their end.
    if (folder.cancelled())
        return dropTemporary(cancelledReason());
    const QString backup = backupName(name);
    // replacing is true only for a file whose old copy was read, so for a new file no backup is
    // removed or made.
    if (replacing) {
        // A server that renames over nothing needs the old backup gone first.
        folder.remove(backup);
        if (const Outcome keep = folder.rename(name, backup); !keep.ok)
            return dropTemporary(
                QCoreApplication::translate(
                    "deploy", "cannot keep the old page as %1, the device's page is unchanged: %2")
                    .arg(backup, keep.reason));
    }
    if (const Outcome place = folder.rename(temporary, name); !place.ok) {
        // If the upload cannot take the page's name, the backup is renamed back to it; only when
        // that also fails does the message say where the old page now is.
        if (replacing && !folder.rename(backup, name).ok)
            return dropTemporary(QCoreApplication::translate(
                                     "deploy", "cannot rename the upload into place (%1), and the old page "
                                               "could not be put back: it is on the device as %2")
                                     .arg(place.reason, backup));
        return dropTemporary(
            QCoreApplication::translate(
                "deploy", "cannot rename the upload into place, the device's page is unchanged: %1")
                .arg(place.reason));
    }
    return {};
}

// Works in two passes over files. The first reads every remote copy into old and classes each file
// without writing anything. The second runs only when no file failed and this is not a dry run,
// and sends the new and changed files in the files' order.
DeviceResult deployDevice(const Device& device, const std::vector<LocalFile>& files, const DeployOptions& options) {
    DeviceResult result;
    result.device = device;
    RemoteFolder folder(device, options.connection);
    // old[i] keeps file i's current remote bytes, used both for the unchanged comparison and as
    // the backup's size in the budget.
    std::vector<QByteArray> old(files.size());
    QString readFailure;
    for (size_t i = 0; i < files.size(); ++i) {
        FileResult file;
        file.name = files[i].name;
        // A refused file fails the device unless forced, and through the check after the reads it
        // also stops every other file from being sent.
        if (!files[i].refusal.isEmpty() && !options.force) {
            fail(result, file, files[i].refusal);
            result.files.push_back(file);
            continue;
        }
        // A device that cannot be read once is not asked again for each file.
        if (!readFailure.isEmpty()) {
            fail(result, file, readFailure);
            result.files.push_back(file);
            continue;
        }
        const Outcome read = folder.read(files[i].name, old[i]);
        // Assigning readFailure inside the call records the reason once, so each later file fails
        // with it without another read.
        if (read.cancelled)
            fail(result, file, readFailure = cancelledReason());
        else if (read.ok)
            file.state = old[i] == files[i].bytes ? FileState::Unchanged : FileState::Changed;
        else if (read.missing)
            file.state = FileState::New;
        else
            fail(result, file, readFailure = read.reason);
        result.files.push_back(file);
    }

    auto sending = [&](const FileResult& f) { return f.state == FileState::New || f.state == FileState::Changed; };
    const bool anyToSend = std::any_of(result.files.begin(), result.files.end(), sending);
    // Over SFTP and WebDAV a file in a folder that does not exist reads as missing like any new
    // one: the listing tells them apart, and gives the budget its sizes.
    const bool anyNew = std::any_of(result.files.begin(), result.files.end(),
                                    [](const FileResult& f) { return f.state == FileState::New; });
    // The listing is skipped once anything has failed, since the device will get nothing anyway.
    if ((anyNew || (device.budget && anyToSend)) && result.failure.isEmpty()) {
        std::map<QString, qint64> after;
        if (const Outcome listed = folder.list(after); !listed.ok) {
            const QString reason =
                listed.missing
                    ? QCoreApplication::translate("deploy", "the folder does not exist on the device")
                : listed.cancelled
                    ? cancelledReason()
                    : QCoreApplication::translate("deploy", "cannot list the folder: %1").arg(listed.reason);
            // Files that were going to be sent take the listing's reason; unchanged files keep
            // their state.
            for (FileResult& f : result.files) {
                if (sending(f))
                    fail(result, f, reason);
            }
        } else if (device.budget) {
            // The folder as it will be: the new files, and the pages they replace kept as backups.
            for (size_t i = 0; i < files.size(); ++i) {
                if (!sending(result.files[i]))
                    continue;
                after[files[i].name] = files[i].bytes.size();
                if (result.files[i].state == FileState::Changed)
                    after[backupName(files[i].name)] = old[i].size();
            }
            qint64 total = 0;
            for (const auto& [name, size] : after)
                total += size;
            if (total > *device.budget) {
                const QString reason = QCoreApplication::translate(
                                           "deploy", "the folder would hold %1 bytes, over its budget of %2")
                                           .arg(total)
                                           .arg(*device.budget);
                for (FileResult& f : result.files) {
                    if (sending(f)) {
                        // Marking the files TooLarge takes them out of sending, so the block below
                        // keeps them as too large instead of turning them into "not sent"
                        // failures.
                        f.state = FileState::TooLarge;
                        f.reason = reason;
                    }
                }
                if (result.failure.isEmpty())
                    result.failure = QStringLiteral("too large: ") + reason;
            }
        }
    }

    // A device that failed anywhere gets nothing: its pages go together or not at all.
    if (!result.failure.isEmpty()) {
        // Every file still meant to be sent fails as "not sent: " plus the first failure, so a
        // device with one bad file gets no upload at all.
        for (FileResult& f : result.files) {
            if (sending(f))
                fail(result, f, QCoreApplication::translate("deploy", "not sent: %1").arg(result.failure));
        }
        return result;
    }
    result.changes = std::any_of(result.files.begin(), result.files.end(), sending);
    // A dry run stops here with ok set, after the same reads, listing and budget check that a real
    // run does.
    if (options.dryRun) {
        result.ok = true;
        return result;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        FileResult& f = result.files[i];
        if (!sending(f))
            continue;
        // After one upload fails, the remaining files are not tried, and their reason names the
        // failed file, taken from result.failure up to its first ':'. Files renamed into place
        // before that stay on the device.
        if (!result.failure.isEmpty()) {
            fail(result, f,
                 QCoreApplication::translate("deploy", "not sent after the failure of %1")
                     .arg(result.failure.section(u':', 0, 0)));
            continue;
        }
        // Only a Changed file has an old page to keep, so only it is sent as replacing.
        const QString error = send(folder, f.name, files[i].bytes, f.state == FileState::Changed);
        if (!error.isEmpty())
            fail(result, f, error);
    }
    result.ok = result.failure.isEmpty();
    return result;
}

// The backup is read in full only to show that it exists; without it the device fails before
// anything moves. With a current page the swap runs page to temporary, backup to page, temporary
// to backup, so index.html v2 and index.html.bak v1 end as index.html v1 and index.html.bak v2.
// Without a current page the backup is simply renamed to the page's name.
DeviceResult rollbackDevice(const Device& device, const QString& name, const DeployOptions& options) {
    DeviceResult result;
    result.device = device;
    FileResult file;
    file.name = name;
    RemoteFolder folder(device, options.connection);
    const QString backup = backupName(name);
    QByteArray bytes;
    const Outcome read = folder.read(backup, bytes);
    if (!read.ok) {
        fail(result, file,
             read.missing ? QCoreApplication::translate("deploy", "no backup %1 on the device").arg(backup)
                          : read.reason);
        result.files.push_back(file);
        return result;
    }
    QByteArray current;
    const Outcome now = folder.read(name, current);
    // A missing current page only skips moving it aside; any other read failure fails the device.
    if (!now.ok && !now.missing) {
        fail(result, file, now.reason);
    } else if (options.dryRun) {
        file.state = FileState::Changed;
        result.changes = true;
    } else {
        // Swapped through the temporary name, so that the page being replaced becomes the backup.
        const QString temporary = temporaryName(name);
        QString error;
        if (now.ok) {
            // A leftover temporary file is removed first so the page can be renamed onto that
            // name.
            folder.remove(temporary);
            if (const Outcome o = folder.rename(name, temporary); !o.ok)
                error =
                    QCoreApplication::translate("deploy", "cannot move the page aside, nothing changed: %1")
                        .arg(o.reason);
        }
        if (error.isEmpty()) {
            if (const Outcome o = folder.rename(backup, name); !o.ok) {
                error = QCoreApplication::translate("deploy", "cannot rename %1 into place: %2")
                            .arg(backup, o.reason);
                // When the backup cannot take the page's name, the page is moved back from the
                // temporary name; if that fails too, the message says where the page is.
                if (now.ok && !folder.rename(temporary, name).ok)
                    error += QCoreApplication::translate("deploy", "; the page is on the device as %1")
                                 .arg(temporary);
            } else if (now.ok) {
                if (const Outcome o = folder.rename(temporary, backup); !o.ok)
                    error = QCoreApplication::translate("deploy",
                                                        "restored, but the replaced page stays as %1: %2")
                                .arg(temporary, o.reason);
            }
        }
        if (error.isEmpty()) {
            file.state = FileState::Changed;
            result.changes = true;
        } else {
            fail(result, file, error);
        }
    }
    result.files.push_back(file);
    result.ok = result.failure.isEmpty();
    return result;
}

// Each worker takes the next unclaimed index from the atomic counter until the devices run out, so
// a slow device holds up only its own thread. Each index is claimed once and each result goes to
// its own slot, so results keeps the devices' order.
std::vector<DeviceResult> runAll(const std::vector<Device>& devices, const DeployOptions& options,
                                 const Callbacks& callbacks, const std::function<DeviceResult(const Device&)>& work) {
    std::vector<DeviceResult> results(devices.size());
    std::atomic<size_t> next{0};
    std::mutex reporting;
    auto worker = [&] {
        for (size_t i = next++; i < devices.size(); i = next++) {
            if (callbacks.started) {
                const std::lock_guard lock(reporting);
                callbacks.started(devices[i].label());
            }
            results[i] = work(devices[i]);
            if (callbacks.finished) {
                const std::lock_guard lock(reporting);
                callbacks.finished(results[i]);
            }
        }
    };
    // The calling thread is one of the workers, so count - 1 threads are started. With jobs 4 and
    // 2 devices one extra thread starts; with jobs 0 or below everything runs on the caller; with
    // no devices none start and an empty vector comes back.
    const size_t count = std::min(devices.size(), size_t(std::max(1, options.jobs)));
    std::vector<std::thread> threads;
    for (size_t t = 1; t < count; ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    return results;
}

} // namespace

std::vector<DeviceResult> deployFiles(const std::vector<Device>& devices, const std::vector<LocalFile>& files,
                                      const DeployOptions& options, const Callbacks& callbacks) {
    // The lambda captures files and options by reference, which holds because runAll joins every
    // thread before it returns.
    return runAll(devices, options, callbacks, [&](const Device& d) { return deployDevice(d, files, options); });
}

std::vector<DeviceResult> rollbackFile(const std::vector<Device>& devices, const QString& name,
                                       const DeployOptions& options, const Callbacks& callbacks) {
    return runAll(devices, options, callbacks, [&](const Device& d) { return rollbackDevice(d, name, options); });
}

} // namespace deploy
