// The network database on a site server: import (streamed in with COPY, one transaction), export,
// list, the schema, and copying networks between a file and the server.

#include "description.h"
#include "filedescription.h"
#include "importer.h"
#include "objectserver.h"
#include "pgconnection.h"
#include "pgsitestore.h"
#include "rowcheck.h"
#include "schema.h"
#include "session.h"
#include "setreferences.h"
#include "siteserver.h"

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace objectserver {

namespace detail {

namespace {

// Hands out id blocks one importer at a time; the rows themselves go in in parallel.
constexpr qint64 IdBlockLockKey = 0x5A4E4443;

// Rows for one table in COPY's text format, sent whenever a megabyte has gathered.
class CopyIn {
public:
    CopyIn(PgConnection& connection, const char* statement)
        : m_connection(connection) {
        PGresult* result = connection.execute(statement);
        const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
        if (!ok) {
            const Error error = connection.failure(result);
            PQclear(result);
            throw error;
        }
        PQclear(result);
        m_buffer.reserve(FlushAt + 4096);
        m_open = true;
    }
    // Left by a failure: the copy is ended as failed, so that the connection takes the ROLLBACK.
    ~CopyIn() {
        if (!m_open || PQstatus(m_connection.handle()) != CONNECTION_OK)
            return;
        try {
            if (PQputCopyEnd(m_connection.handle(), "refused") == 1) {
                while (PGresult* rest = m_connection.result())
                    PQclear(rest);
            }
        } catch (const Error&) {
        }
    }
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    void null() { separate(), m_buffer += "\\N"; }
    void integer(qint64 value) { separate(), m_buffer += QByteArray::number(value); }
    template <class T> void optional(const std::optional<T>& value) {
        if (value)
            integer(*value);
        else
            null();
    }
    void text(const QString& value) { bytes(value.toUtf8()); }
    // Text as UTF-8. COPY's text format gives a meaning to the backslash, the line end, the carriage
    // return and the column separator: those are escaped, every other byte goes as it is.
    void bytes(QByteArrayView text) {
        separate();
        qsizetype plain = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char* escaped = nullptr;
            switch (text[i]) {
            case '\\':
                escaped = "\\\\";
                break;
            case '\n':
                escaped = "\\n";
                break;
            case '\r':
                escaped = "\\r";
                break;
            case '\t':
                escaped = "\\t";
                break;
            default:
                continue;
            }
            m_buffer.append(text.sliced(plain, i - plain));
            m_buffer.append(escaped);
            plain = i + 1;
        }
        m_buffer.append(text.sliced(plain));
    }
    void endRow() {
        m_buffer += '\n';
        m_first = true;
        if (m_buffer.size() >= FlushAt)
            flush();
    }
    void finish() {
        flush();
        m_open = false;
        if (PQputCopyEnd(m_connection.handle(), nullptr) != 1)
            throw m_connection.failure(nullptr);
        PGresult* result = m_connection.result();
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const Error error = m_connection.failure(result);
        PQclear(result);
        while (PGresult* rest = m_connection.result())
            PQclear(rest);
        if (!ok)
            throw error;
    }

private:
    static constexpr qsizetype FlushAt = 1 << 20;
    void separate() {
        if (!m_first)
            m_buffer += '\t';
        m_first = false;
    }
    void flush() {
        if (m_buffer.isEmpty())
            return;
        if (PQputCopyData(m_connection.handle(), m_buffer.constData(), int(m_buffer.size())) != 1)
            throw m_connection.failure(nullptr);
        m_buffer.clear();
    }
    PgConnection& m_connection;
    QByteArray m_buffer;
    bool m_first = true;
    bool m_open = false;
};

struct Counts {
    qint64 subsystems = 0, devices = 0, nvs = 0, objects = 0;
    void add(const SubsystemDescription& s) {
        ++subsystems;
        for (const DeviceDescription& d : s.devices) {
            ++devices;
            nvs += qint64(d.nvs.size());
            objects += qint64(d.objects.size());
        }
        for (const SubsystemDescription& nested : s.subsystems)
            add(nested);
    }
};

// A block of ids taken from a table's sequence for one import or push.
struct Reserved {
    const char* table;
    qint64 first = 0, last = 0;
};

// The first of count consecutive ids of the table's identity column; the caller holds
// IdBlockLockKey. count is a number of rows, never a span of the ids a file happens to hold.
qint64 reserveIds(PgConnection& connection, const char* table, qint64 count,
                  std::vector<Reserved>& reserved) {
    if (count == 0)
        return 0;
    const QVariant last = connection.value(
        "SELECT setval(pg_get_serial_sequence(?, 'id'), nextval(pg_get_serial_sequence(?, 'id')) + ? - 1)",
        {QString::fromLatin1(table), QString::fromLatin1(table), count});
    reserved.push_back({table, last.toLongLong() - count + 1, last.toLongLong()});
    return reserved.back().first;
}

// Sequences are not part of a transaction: a refused import gives its blocks back, so that it
// leaves the server's sequences where they were. A block another import has reserved after it
// stays a gap (no harm: ids only need to grow).
void giveBack(PgConnection& connection, const std::vector<Reserved>& reserved) {
    if (reserved.empty() || PQstatus(connection.handle()) != CONNECTION_OK)
        return;
    try {
        connection.run("SELECT pg_advisory_lock(?)", {IdBlockLockKey});
        for (auto block = reserved.rbegin(); block != reserved.rend(); ++block) {
            const QString table = QString::fromLatin1(block->table);
            connection.run("SELECT setval(s::regclass, greatest(?::bigint, 1), ?::bigint > 1)"
                           " FROM pg_get_serial_sequence(?, 'id') AS s"
                           " WHERE pg_sequence_last_value(s::regclass) = ?::bigint",
                           {block->first - 1, block->first, table, block->last});
        }
        connection.run("SELECT pg_advisory_unlock(?)", {IdBlockLockKey});
    } catch (const Error&) {
        // The blocks stay reserved: gaps, nothing worse.
        PQclear(connection.execute("SELECT pg_advisory_unlock_all()"));
    }
}

// One id of a table whose rows an import adds one at a time (networks, interfaces, component
// applications), from the same reservations, so that a refused import gives it back as well.
qint64 reserveId(PgConnection& connection, const char* table, std::vector<Reserved>& reserved) {
    connection.run("SELECT pg_advisory_lock(?)", {IdBlockLockKey});
    qint64 id = 0;
    try {
        id = reserveIds(connection, table, 1, reserved);
    } catch (...) {
        PQclear(connection.execute("SELECT pg_advisory_unlock_all()"));
        throw;
    }
    connection.run("SELECT pg_advisory_unlock(?)", {IdBlockLockKey});
    return id;
}

void addInterface(PgConnection& connection, const QString& name, std::vector<Reserved>& reserved) {
    if (connection.value("SELECT 1 FROM network_interface WHERE name = ?", {name}).isValid())
        return;
    connection.run("INSERT INTO network_interface (id, name) VALUES (?, ?) ON CONFLICT (name) DO NOTHING",
                   {reserveId(connection, "network_interface", reserved), name});
}

// The network's id on the server; none when the server holds the name already.
std::optional<qint64> addNetwork(PgConnection& connection, const QString& name, bool attachedInOtherMode,
                                 std::vector<Reserved>& reserved) {
    // Another workstation importing the same name at the same moment: the unique name lets one of
    // the two in; this one waits for the other's end and is then refused.
    PgQuery insert(connection);
    insert.prepare(QStringLiteral("INSERT INTO network (id, name, attached_other_mode) VALUES (?, ?, ?) ON "
                                  "CONFLICT (name) DO NOTHING RETURNING id"));
    insert.bindValue(0, reserveId(connection, "network", reserved));
    insert.bindValue(1, name);
    insert.bindValue(2, attachedInOtherMode);
    insert.exec();
    if (!insert.next())
        return std::nullopt;
    const qint64 id = insert.value(0).toLongLong();
    insert.finish();
    return id;
}

void addComponentApp(PgConnection& connection, qint64 networkId, const QVariantList& values,
                     std::vector<Reserved>& reserved) {
    connection.run("INSERT INTO component_app (id, network_id, name, prog_id, number, command, text1, text2)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {reserveId(connection, "component_app", reserved), networkId, values[0], values[1],
                    values[2], values[3], values[4], values[5]});
}

// Ids in the order an import into the file gives them: subsystems depth first (each before its
// devices and nested ones), devices, NVs and objects in array order. COPY fills one table at a
// time, so the description is walked once for each table and only that table's rows are sent.
enum class Table { Subsystem, Device, Nv, Object, ObjectNv };

struct ServerWriter {
    Table table;
    CopyIn& out;
    qint64 networkId = 0;
    qint64 nextSubsystem = 0, nextDevice = 0, nextNv = 0, nextObject = 0;

    void write(const SubsystemDescription& s, std::optional<qint64> parentId) {
        const qint64 id = nextSubsystem++;
        if (table == Table::Subsystem) {
            out.integer(id);
            out.integer(networkId);
            out.optional(parentId);
            out.text(s.name);
            out.endRow();
        }
        for (const DeviceDescription& d : s.devices)
            write(d, id);
        for (const SubsystemDescription& nested : s.subsystems)
            write(nested, id);
    }

    void write(const DeviceDescription& d, qint64 subsystemId) {
        const qint64 id = nextDevice++;
        const qint64 firstNv = nextNv;
        nextNv += qint64(d.nvs.size());
        const qint64 firstObject = nextObject;
        nextObject += qint64(d.objects.size());
        switch (table) {
        case Table::Subsystem:
            return;
        case Table::Device:
            out.integer(id);
            out.integer(networkId);
            out.integer(subsystemId);
            out.text(d.name);
            out.text(d.programId.isNull() ? QStringLiteral("") : d.programId);
            out.optional(d.subnetId);
            out.optional(d.nodeId);
            out.endRow();
            return;
        case Table::Nv:
            for (size_t i = 0; i < d.nvs.size(); ++i) {
                const NvDescription& n = d.nvs[i];
                out.integer(firstNv + qint64(i));
                out.integer(networkId);
                out.integer(id);
                out.text(n.name);
                out.optional(n.direction);
                out.optional(n.selector);
                if (n.formatType)
                    out.text(*n.formatType);
                else
                    out.null();
                out.optional(n.serviceType);
                for (const QJsonValue* flag : {&n.priority, &n.authentication, &n.sync}) {
                    if (flag->isUndefined())
                        out.null();
                    else
                        out.text(flagToColumn(*flag));
                }
                out.optional(n.index);
                out.optional(n.snvtId);
                out.optional(n.length);
                out.endRow();
            }
            return;
        case Table::Object:
            for (size_t i = 0; i < d.objects.size(); ++i) {
                out.integer(firstObject + qint64(i));
                out.integer(networkId);
                out.integer(id);
                out.text(d.objects[i].name);
                out.endRow();
            }
            return;
        case Table::ObjectNv:
            for (size_t i = 0; i < d.objects.size(); ++i) {
                const std::vector<int>& nvs = d.objects[i].nvs;
                for (int position = 0; position < int(nvs.size()); ++position) {
                    out.integer(firstObject + qint64(i));
                    out.integer(position);
                    out.integer(firstNv + nvs[size_t(position)]);
                    out.endRow();
                }
            }
            return;
        }
    }
};

void rollback(PgConnection& connection) {
    connection.rollback();
}

// Runs work in one transaction of connection: all of it or, when it throws, none of it, the id
// blocks it reserved given back. A lock another import holds is waited for a bounded time.
void inTransaction(PgConnection& connection, const std::function<void(std::vector<Reserved>&)>& work) {
    std::vector<Reserved> reserved;
    connection.run("BEGIN");
    PgConnection::Writing writing(connection);
    try {
        connection.run(QStringLiteral("SET LOCAL lock_timeout = '%1s'")
                           .arg(connection.lockTimeoutSeconds())
                           .toUtf8()
                           .constData());
        work(reserved);
        writing.committing();
        connection.run("COMMIT");
    } catch (...) {
        rollback(connection);
        giveBack(connection, reserved);
        throw;
    }
}

// An import's outcome: a failure's text instead of its exception.
ImportResult outcomeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DescriptionError& e) {
        return {false, e.text()};
    } catch (const Error& e) {
        return {false, e.description()};
    }
    return {true, {}};
}

// Writes the description in the transaction the caller holds.
void writeToServer(PgConnection& connection, const Description& description,
                   std::vector<Reserved>& reserved) {
    for (const QString& name : description.networkInterfaces)
        addInterface(connection, name, reserved);

    std::vector<qint64> networkIds;
    for (size_t i = 0; i < description.networks.size(); ++i) {
        const NetworkDescription& n = description.networks[i];
        const std::optional<qint64> id = addNetwork(connection, n.name, n.attachedInOtherMode, reserved);
        if (!id)
            throw DescriptionError{QStringLiteral("networks[%1].name").arg(i),
                                   QCoreApplication::translate(
                                       "objectserver", "the database already holds a network named \"%1\"")
                                       .arg(n.name)};
        networkIds.push_back(*id);
    }

    Counts counts;
    for (const NetworkDescription& n : description.networks) {
        for (const SubsystemDescription& s : n.subsystems)
            counts.add(s);
    }
    // Session-wide, not for the transaction: blocks are handed out one after the other, while the
    // imports themselves go on side by side.
    connection.run("SELECT pg_advisory_lock(?)", {IdBlockLockKey});
    qint64 firstSubsystem = 0, firstDevice = 0, firstNv = 0, firstObject = 0;
    try {
        firstSubsystem = reserveIds(connection, "subsystem", counts.subsystems, reserved);
        firstDevice = reserveIds(connection, "device", counts.devices, reserved);
        firstNv = reserveIds(connection, "nv", counts.nvs, reserved);
        firstObject = reserveIds(connection, "corlex_object", counts.objects, reserved);
    } catch (...) {
        PQclear(connection.execute("SELECT pg_advisory_unlock_all()"));
        throw;
    }
    connection.run("SELECT pg_advisory_unlock(?)", {IdBlockLockKey});

    const std::pair<Table, const char*> copies[] = {
        {Table::Subsystem, "COPY subsystem (id, network_id, parent_id, name) FROM STDIN"},
        {Table::Device,
         "COPY device (id, network_id, subsystem_id, name, program_id, subnet_id, node_id) FROM STDIN"},
        {Table::Nv,
         "COPY nv (id, network_id, device_id, name, direction, selector, format_type, service_type,"
         " priority, authentication, sync, nv_index, snvt_id, length) FROM STDIN"},
        {Table::Object, "COPY corlex_object (id, network_id, device_id, name) FROM STDIN"},
        {Table::ObjectNv, "COPY object_nv (object_id, position, nv_id) FROM STDIN"},
    };
    // Parents go in before the rows that point at them.
    for (const auto& [table, statement] : copies) {
        CopyIn rows(connection, statement);
        ServerWriter writer{table, rows};
        writer.nextSubsystem = firstSubsystem;
        writer.nextDevice = firstDevice;
        writer.nextNv = firstNv;
        writer.nextObject = firstObject;
        for (size_t i = 0; i < description.networks.size(); ++i) {
            writer.networkId = networkIds[i];
            for (const SubsystemDescription& s : description.networks[i].subsystems)
                writer.write(s, std::nullopt);
        }
        rows.finish();
    }
    for (size_t i = 0; i < description.networks.size(); ++i) {
        for (const ComponentAppDescription& a : description.networks[i].componentApps)
            addComponentApp(connection, networkIds[i],
                            {a.name, a.progId, a.number, a.command, a.text1, a.text2}, reserved);
    }
    // Open servers on other workstations read their trees again.
    connection.run("UPDATE zervo_schema SET generation = generation + 1");
}

QStringList readInterfaces(PgConnection& connection) {
    PgQuery q(connection);
    q.prepare(QStringLiteral("SELECT name FROM network_interface ORDER BY id"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Every network of the server, in one snapshot.
Description readAllFromServer(PgConnection& connection) {
    connection.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        Description all;
        PgQuery names(connection);
        names.prepare(QStringLiteral("SELECT name FROM network ORDER BY id"));
        names.exec();
        QStringList list;
        while (names.next())
            list << names.value(0).toString();
        names.finish();
        for (const QString& name : list) {
            Description one = readNetworkDescription(connection, name);
            all.networkInterfaces = one.networkInterfaces;
            all.networks.push_back(std::move(one.networks.front()));
        }
        if (list.isEmpty())
            all.networkInterfaces = readInterfaces(connection);
        connection.run("COMMIT");
        return all;
    } catch (...) {
        rollback(connection);
        throw;
    }
}

// Every network of the file copied up in the transaction the caller holds, row by row as the
// file gives them: ids keep their order (readers sort by them), numbered again in blocks reserved
// on the server, so that no table's rows are held in memory and the server works while the file is
// read.
void pushFromFile(PgConnection& connection, QSqlDatabase& file, const QString& path,
                  std::vector<Reserved>& reserved) {
    auto query = [&](const char* statement) {
        QSqlQuery q(file);
        q.setForwardOnly(true);
        if (!q.prepare(QLatin1String(statement)))
            throw sqlFailure(path, q.lastError());
        exec(q);
        return q;
    };

    // What goes up is what every workstation can open: each network is read first as a window
    // reads it, and the rows the tree does not hold are checked as export checks them.
    const RowCheck check = RowCheck::forFile(path);
    {
        QSqlQuery networks = query("SELECT id FROM network ORDER BY id");
        while (next(networks))
            loadSnapshot(file, networks.value(0).toLongLong(), 0, {});
    }
    {
        QSqlQuery names = query("SELECT id, name FROM network_interface ORDER BY id");
        while (next(names))
            addInterface(connection,
                         check.name(names.value(1), "network_interface", names.value(0).toLongLong()),
                         reserved);
    }

    QHash<qint64, qint64> networkIds;
    {
        QSqlQuery networks = query("SELECT id, name, attached_other_mode FROM network ORDER BY id");
        for (int i = 0; next(networks); ++i) {
            const QString name = check.name(networks.value(1), "network", networks.value(0).toLongLong());
            // As an import: a name the server holds refuses the whole copy.
            const std::optional<qint64> id =
                addNetwork(connection, name, networks.value(2).toLongLong() != 0, reserved);
            if (!id)
                throw DescriptionError{
                    QStringLiteral("networks[%1].name").arg(i),
                    QCoreApplication::translate("objectserver",
                                                "the database already holds a network named \"%1\"")
                        .arg(name)};
            networkIds.insert(networks.value(0).toLongLong(), *id);
        }
    }
    auto network = [&](const QVariant& fileId) {
        const auto found = networkIds.constFind(fileId.toLongLong());
        if (found == networkIds.constEnd())
            throw Error(
                errors::DatabaseInvalid,
                QCoreApplication::translate(
                    "objectserver", "'%1' is damaged: a row names network %2, which it does not hold.")
                    .arg(path, fileId.toString()));
        return *found;
    };

    // Each table's rows are numbered again, in the file's order, from the first id of a block
    // reserved on the server: as many ids as rows, whatever ids the file holds. Only the ids are
    // kept, 8 bytes a row.
    struct Block {
        const char* table;
        std::vector<qint64> fileIds; // ascending
        qint64 first = 0;
        qint64 map(const QVariant& fileId, const QString& path) const {
            const qint64 id = fileId.toLongLong();
            const auto found = std::lower_bound(fileIds.begin(), fileIds.end(), id);
            if (found == fileIds.end() || *found != id)
                throw Error(errors::DatabaseInvalid,
                            QCoreApplication::translate(
                                "objectserver", "'%1' is damaged: a row names %2 %3, which it does not hold.")
                                .arg(path, QLatin1String(table), fileId.toString()));
            return first + (found - fileIds.begin());
        }
    };
    Block subsystems{"subsystem", {}}, devices{"device", {}}, nvs{"nv", {}}, objects{"corlex_object", {}};
    for (Block* block : {&subsystems, &devices, &nvs, &objects}) {
        QSqlQuery ids(file);
        ids.setForwardOnly(true);
        if (!ids.exec(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(QLatin1String(block->table))))
            throw sqlFailure(path, ids.lastError());
        while (next(ids))
            block->fileIds.push_back(ids.value(0).toLongLong());
    }
    connection.run("SELECT pg_advisory_lock(?)", {IdBlockLockKey});
    try {
        for (Block* block : {&subsystems, &devices, &nvs, &objects})
            block->first = reserveIds(connection, block->table, qint64(block->fileIds.size()), reserved);
    } catch (...) {
        PQclear(connection.execute("SELECT pg_advisory_unlock_all()"));
        throw;
    }
    connection.run("SELECT pg_advisory_unlock(?)", {IdBlockLockKey});

    enum Kind { Id, Network, Subsystem, Device, Nv, Object, Integer, Text };
    auto copy = [&](const char* select, const char* statement, std::initializer_list<Kind> columns) {
        QSqlQuery rows = query(select);
        CopyIn out(connection, statement);
        while (next(rows)) {
            int column = 0;
            for (const Kind kind : columns) {
                const QVariant value = rows.value(column++);
                if (value.isNull()) {
                    out.null();
                    continue;
                }
                switch (kind) {
                case Network:
                    out.integer(network(value));
                    break;
                case Subsystem:
                    out.integer(subsystems.map(value, path));
                    break;
                case Device:
                    out.integer(devices.map(value, path));
                    break;
                case Nv:
                    out.integer(nvs.map(value, path));
                    break;
                case Object:
                    out.integer(objects.map(value, path));
                    break;
                case Id:
                case Integer:
                    out.integer(value.toLongLong());
                    break;
                case Text:
                    out.text(value.toString());
                    break;
                }
            }
            out.endRow();
        }
        out.finish();
    };
    // Parents go in before the rows that point at them.
    copy("SELECT id, network_id, parent_id, name FROM subsystem ORDER BY id",
         "COPY subsystem (id, network_id, parent_id, name) FROM STDIN",
         {Subsystem, Network, Subsystem, Text});
    copy("SELECT id, network_id, subsystem_id, name, program_id, subnet_id, node_id FROM device ORDER BY id",
         "COPY device (id, network_id, subsystem_id, name, program_id, subnet_id, node_id) FROM STDIN",
         {Device, Network, Subsystem, Text, Text, Integer, Integer});
    copy("SELECT id, network_id, device_id, name, direction, selector, format_type, service_type, priority,"
         " authentication, sync, nv_index, snvt_id, length FROM nv ORDER BY id",
         "COPY nv (id, network_id, device_id, name, direction, selector, format_type, service_type,"
         " priority, authentication, sync, nv_index, snvt_id, length) FROM STDIN",
         {Nv, Network, Device, Text, Integer, Integer, Text, Integer, Text, Text, Text, Integer, Integer,
          Integer});
    copy("SELECT id, network_id, device_id, name FROM corlex_object ORDER BY id",
         "COPY corlex_object (id, network_id, device_id, name) FROM STDIN", {Object, Network, Device, Text});
    copy("SELECT object_id, position, nv_id FROM object_nv ORDER BY object_id, position",
         "COPY object_nv (object_id, position, nv_id) FROM STDIN", {Object, Integer, Nv});
    {
        QSqlQuery apps = query("SELECT network_id, name, prog_id, number, command, text1, text2, id FROM "
                               "component_app ORDER BY id");
        while (next(apps)) {
            const qint64 id = apps.value(7).toLongLong();
            addComponentApp(connection, network(apps.value(0)),
                            {check.label(apps.value(1), "component_app", id),
                             check.label(apps.value(2), "component_app", id),
                             check.requiredInt(apps.value(3), "component_app", id),
                             check.requiredInt(apps.value(4), "component_app", id),
                             check.text(apps.value(5), "component_app", id),
                             check.text(apps.value(6), "component_app", id)},
                            reserved);
        }
    }
    connection.run("UPDATE zervo_schema SET generation = generation + 1");
}

} // namespace

ImportResult importParsed(const ServerAddress& server, const Description& description) {
    return outcomeOf([&] {
        const std::unique_ptr<PgConnection> connection = PgConnection::open(server.conninfo);
        inTransaction(*connection, [&](std::vector<Reserved>& reserved) {
            writeToServer(*connection, description, reserved);
        });
    });
}

} // namespace detail

using namespace detail;

ImportResult importDescription(const ServerAddress& server, const QByteArray& json) {
    Description description;
    try {
        description = parseDescription(json);
    } catch (const DescriptionError& e) {
        return {false, e.text()};
    }
    return importParsed(server, description);
}

QByteArray exportNetwork(const ServerAddress& server, const QString& networkName) {
    const std::unique_ptr<PgConnection> connection = PgConnection::open(server.conninfo);
    connection->run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const Description description = readNetworkDescription(*connection, networkName);
    connection->run("COMMIT");
    return descriptionToJson(description);
}

QStringList listNetworks(const ServerAddress& server) {
    const std::unique_ptr<PgConnection> connection = PgConnection::open(server.conninfo);
    PgQuery q(*connection);
    q.prepare(QStringLiteral("SELECT name FROM network ORDER BY id"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void initServer(const ServerAddress& server) {
    PgConnection::open(server.conninfo, true)->init();
}

ImportResult pushNetworks(const QString& databasePath, const ServerAddress& server) {
    const QString name = uniqueConnectionName("push");
    const auto drop = qScopeGuard([&] { dropConnection(name); });
    return outcomeOf([&] {
        QSqlDatabase file = openNetworkDatabase(databasePath, name, false);
        // One read transaction: the copy is of one moment of the file.
        if (!file.transaction())
            throw sqlFailure(databasePath, file.lastError());
        const auto endRead = qScopeGuard([&] { file.rollback(); });
        const std::unique_ptr<PgConnection> connection = PgConnection::open(server.conninfo);
        // A server from before the set checks would look up the parent of every row of the copy.
        moveToSetReferences(*connection);
        inTransaction(*connection, [&](std::vector<Reserved>& reserved) {
            pushFromFile(*connection, file, databasePath, reserved);
        });
    });
}

ImportResult pullNetworks(const ServerAddress& server, const QString& databasePath) {
    Description all;
    try {
        const std::unique_ptr<PgConnection> connection = PgConnection::open(server.conninfo);
        all = readAllFromServer(*connection);
    } catch (const Error& e) {
        // The server's own fault (it names the server): the file was not touched.
        return {false, e.description()};
    }
    ImportResult written = importParsed(databasePath, all);
    if (!written.ok)
        written.error = QStringLiteral("%1: %2").arg(databasePath, written.error);
    return written;
}

} // namespace objectserver
