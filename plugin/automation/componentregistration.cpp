/*
 * Records the plug-in's entry among a network's component applications, or reports each entry of
 * that name already there, without blocking on message boxes. registerComponentApp counts matching
 * entries in the first system's list. With matches it chains reportFound, one box per match;
 * otherwise addEntry adds the entry and shows a single success box. A shared Work carries the
 * parent, the completion and the list across the boxes' later callbacks, and finish hands the
 * result to the completion. Any object server error ends the work at once through finish.
 */
#include "componentregistration.h"

#include <QCoreApplication>

#include <memory>

#include "objectserver.h"
#include "registration.h"
#include "services.h"

namespace plugin {

namespace {

const QString messageTitle = QStringLiteral("Orvane Sketra Utility");

struct Work {
    services::BusyPointer pointer; // the pointer noted at the start comes back however the work ends
    QWidget* parent = nullptr;
    Completion done;
    objectserver::ComponentApps apps;
    int matches = 0;
};

void finish(const std::shared_ptr<Work>& work, const std::optional<AutomationError>& error = {}) {
    // The completion is moved out and the member cleared before the call, so the Work, still held
    // by the box lambdas, no longer owns the completion while it runs.
    Completion done = std::move(work->done);
    work->done = nullptr;
    done(error);
}

AutomationError automationError(const objectserver::Error& error) {
    return {error.number(), error.description()};
}

void reportFound(const std::shared_ptr<Work>& work, int left);

// Runs only when the count found no entry of the name; a successful add is followed by one box,
// and finish runs when the user closes it.
void addEntry(const std::shared_ptr<Work>& work) {
    try {
        objectserver::ComponentApp entry =
            work->apps.add(ComponentEntryName, registration::ProgId, qint16(3));
        entry.setCommand(23);
        entry.setText1(QStringLiteral("0"));
        entry.setText2(QStringLiteral("6"));
    } catch (const objectserver::Error& error) {
        // Another workstation registered it between the look and the add: it is there once.
        if (error.number() == objectserver::errors::EntryExists) {
            // The duplicate counts as one found entry: one "already registered" box, then finish
            // with no error.
            reportFound(work, 1);
            return;
        }
        finish(work, automationError(error));
        return;
    }
    services::messageLater(work->parent,
                           QCoreApplication::translate("plugin", "Plugin is successfully registered."),
                           services::Icon::Information, messageTitle, [work] { finish(work); });
}

// One box for each entry found, one after the other.
void reportFound(const std::shared_ptr<Work>& work, int left) {
    // Counts down: with two matches, the first box's close calls reportFound(work, 1), the
    // second's calls it with 0, which finishes with no error.
    if (left == 0) {
        finish(work);
        return;
    }
    services::messageLater(
        work->parent, QCoreApplication::translate("plugin", "Plugin is already registered."),
        services::Icon::Information, messageTitle, [work, left] { reportFound(work, left - 1); });
}

} // namespace

void registerComponentApp(objectserver::ObjectServer& server, const QString& networkName, QWidget* parent,
                          Completion done) {
    // Shared so that the box callbacks keep Work alive after this function has returned.
    auto work = std::make_shared<Work>();
    work->parent = parent;
    work->done = std::move(done);
    try {
        // Only system 1 of the named network is used; an object server error here or while
        // counting ends the work with that error's number and description.
        work->apps = server.networks().item(networkName).systems().item(1).componentApps();
        const int count = work->apps.count();
        // Every entry is looked at, so each one of that name is reported.
        for (int position = 1; position <= count; ++position) {
            if (work->apps.item(position).name() == ComponentEntryName)
                ++work->matches;
        }
    } catch (const objectserver::Error& error) {
        finish(work, automationError(error));
        return;
    }
    if (work->matches > 0)
        reportFound(work, work->matches);
    else
        addEntry(work);
}

} // namespace plugin
