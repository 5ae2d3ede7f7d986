#include "setreferences.h"

#include "pgconnection.h"

#include <QByteArray>
#include <QList>

#include <libpq-fe.h>

#include <vector>

namespace objectserver::detail {

namespace {

struct Reference {
    const char* table;
    const char* column;
    const char* parent; // referenced by its id
};

// Every reference of the server's tables, as the file's schema declares them.
constexpr Reference references[] = {
    {"subsystem", "network_id", "network"},
    {"subsystem", "parent_id", "subsystem"},
    {"device", "network_id", "network"},
    {"device", "subsystem_id", "subsystem"},
    {"nv", "network_id", "network"},
    {"nv", "device_id", "device"},
    {"corlex_object", "network_id", "network"},
    {"corlex_object", "device_id", "device"},
    {"object_nv", "object_id", "corlex_object"},
    {"object_nv", "nv_id", "nv"},
    {"component_app", "network_id", "network"},
};

// The messages are the server's own for a foreign key, under the name it would give the key, so
// that a refusal reads as it did. The functions run as the tables' owner, as the server runs a
// foreign key's checks: a role that may add rows need not be able to read the parents.
//
// Each check is one join over all the statement's rows: an aggregate rather than a LIMIT, so that
// the planner hashes the parents' ids instead of probing their index once per row, with the memory
// for a hash of a whole domain's NVs.
//
// Concurrency, which a foreign key gets from row locks: a statement that removes parents (or
// renumbers them) first locks the tables that refer to them against writers, so it waits for an
// import still adding rows under those parents, and then sees them; an import that starts after
// it waits for its end and then misses the parents. That needs each check to read the latest
// committed rows, as at READ COMMITTED: a removal at a stricter level is refused, and an addition
// at a stricter level locks the parents it names, so that their removal by a later transaction
// fails it as a foreign key would.
const char* const functionStatements[] = {
    R"sql(CREATE OR REPLACE FUNCTION zervo_check_references() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET work_mem = '64MB' AS $body$
DECLARE
    missing text;
BEGIN
    -- TG_ARGV: column, parent table, column, parent table...
    FOR i IN 0 .. TG_NARGS - 1 BY 2 LOOP
        EXECUTE format('SELECT min(n.%1$I)::text FROM new_rows n WHERE n.%1$I IS NOT NULL AND NOT EXISTS'
                       ' (SELECT FROM %2$I.%3$I p WHERE p.id = n.%1$I)',
                       TG_ARGV[i], TG_TABLE_SCHEMA, TG_ARGV[i + 1]) INTO missing;
        IF missing IS NOT NULL THEN
            RAISE foreign_key_violation USING
                MESSAGE = format('insert or update on table "%s" violates foreign key constraint "%s_%s_fkey"',
                                 TG_TABLE_NAME, TG_TABLE_NAME, TG_ARGV[i]),
                DETAIL = format('Key (%s)=(%s) is not present in table "%s".', TG_ARGV[i], missing, TG_ARGV[i + 1]);
        END IF;
        IF current_setting('transaction_isolation') <> 'read committed' THEN
            EXECUTE format('SELECT FROM %2$I.%3$I p WHERE p.id IN (SELECT n.%1$I FROM new_rows n) FOR KEY SHARE OF p',
                           TG_ARGV[i], TG_TABLE_SCHEMA, TG_ARGV[i + 1]);
        END IF;
    END LOOP;
    RETURN NULL;
END
$body$)sql",
    R"sql(CREATE OR REPLACE FUNCTION zervo_lock_referrers() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    found boolean;
BEGIN
    -- TG_ARGV: referring table, its column, referring table, its column...
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE feature_not_supported USING
            MESSAGE = format('rows of table "%s" are removed or renumbered only at the READ COMMITTED isolation level',
                             TG_TABLE_NAME);
    END IF;
    FOR i IN 0 .. TG_NARGS - 1 BY 2 LOOP
        EXECUTE format('LOCK TABLE %I.%I IN SHARE ROW EXCLUSIVE MODE', TG_TABLE_SCHEMA, TG_ARGV[i]);
    END LOOP;
    IF TG_OP = 'TRUNCATE' THEN
        FOR i IN 0 .. TG_NARGS - 1 BY 2 LOOP
            EXECUTE format('SELECT EXISTS (SELECT FROM %I.%I)', TG_TABLE_SCHEMA, TG_ARGV[i]) INTO found;
            IF found THEN
                RAISE feature_not_supported USING
                    MESSAGE = 'cannot truncate a table referenced in a foreign key constraint',
                    DETAIL = format('Table "%s" references "%s".', TG_ARGV[i], TG_TABLE_NAME);
            END IF;
        END LOOP;
    END IF;
    RETURN NULL;
END
$body$)sql",
    R"sql(CREATE OR REPLACE FUNCTION zervo_check_referrers() RETURNS trigger LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp SET work_mem = '64MB' AS $body$
DECLARE
    still text;
BEGIN
    -- TG_ARGV: referring table, its column...; the ids that are gone must be named by none.
    FOR i IN 0 .. TG_NARGS - 1 BY 2 LOOP
        EXECUTE format('SELECT min(o.id)::text FROM old_rows o WHERE NOT EXISTS (SELECT FROM %1$I.%2$I p WHERE p.id = o.id)'
                       ' AND EXISTS (SELECT FROM %1$I.%3$I c WHERE c.%4$I = o.id)',
                       TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_ARGV[i], TG_ARGV[i + 1]) INTO still;
        IF still IS NOT NULL THEN
            RAISE foreign_key_violation USING
                MESSAGE = format('update or delete on table "%s" violates foreign key constraint "%s_%s_fkey" on table "%s"',
                                 TG_TABLE_NAME, TG_ARGV[i], TG_ARGV[i + 1], TG_ARGV[i]),
                DETAIL = format('Key (id)=(%s) is still referenced from table "%s".', still, TG_ARGV[i]);
        END IF;
    END LOOP;
    RETURN NULL;
END
$body$)sql",
};

void runPlain(PgConnection& connection, const QByteArray& sql) {
    PGresult* result = connection.execute(sql.constData());
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok) {
        const Error error = connection.failure(result);
        PQclear(result);
        throw error;
    }
    PQclear(result);
}

QByteArray identifier(PgConnection& connection, const QByteArray& name) {
    char* escaped = PQescapeIdentifier(connection.handle(), name.constData(), size_t(name.size()));
    if (!escaped)
        throw connection.failure(nullptr);
    const QByteArray result(escaped);
    PQfreemem(escaped);
    return result;
}

QByteArray quoted(const char* text) {
    return '\'' + QByteArray(text) + '\'';
}

// The statements that put the triggers on the tables.
std::vector<QByteArray> triggerStatements() {
    QList<QByteArray> children, parents;
    for (const Reference& r : references) {
        if (!children.contains(r.table))
            children << r.table;
        if (!parents.contains(r.parent))
            parents << r.parent;
    }
    std::vector<QByteArray> statements;
    for (const QByteArray& table : children) {
        QByteArrayList arguments;
        for (const Reference& r : references) {
            if (table == r.table)
                arguments << quoted(r.column) << quoted(r.parent);
        }
        for (const char* event : {"INSERT", "UPDATE"}) {
            statements.push_back("CREATE TRIGGER " + table + "_references_" + QByteArray(event).toLower() +
                                 " AFTER " + event + " ON " + table +
                                 " REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT"
                                 " EXECUTE FUNCTION zervo_check_references(" +
                                 arguments.join(", ") + ")");
        }
    }
    for (const QByteArray& parent : parents) {
        QByteArrayList arguments;
        for (const Reference& r : references) {
            if (parent == r.parent)
                arguments << quoted(r.table) << quoted(r.column);
        }
        const QByteArray list = arguments.join(", ");
        statements.push_back("CREATE TRIGGER " + parent +
                             "_referrers_lock BEFORE DELETE OR TRUNCATE OR UPDATE OF id ON " + parent +
                             " FOR EACH STATEMENT EXECUTE FUNCTION zervo_lock_referrers(" + list + ")");
        for (const char* event : {"DELETE", "UPDATE"}) {
            statements.push_back("CREATE TRIGGER " + parent + "_referrers_" + QByteArray(event).toLower() +
                                 " AFTER " + event + " ON " + parent +
                                 " REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT"
                                 " EXECUTE FUNCTION zervo_check_referrers(" +
                                 list + ")");
        }
    }
    return statements;
}

struct ForeignKey {
    QByteArray table, name;
};

// The foreign keys of our tables that the set checks stand in for.
std::vector<ForeignKey> foreignKeys(PgConnection& connection) {
    PgQuery keys(connection);
    keys.prepare(QStringLiteral("SELECT c.relname, k.conname FROM pg_catalog.pg_constraint k"
                                " JOIN pg_catalog.pg_class c ON c.oid = k.conrelid"
                                " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                " WHERE k.contype = 'f' AND n.nspname = current_schema() ORDER BY 1, 2"));
    keys.exec();
    std::vector<ForeignKey> found;
    while (keys.next()) {
        const QByteArray table = keys.value(0).toString().toUtf8();
        for (const Reference& r : references) {
            if (table == r.table) {
                found.push_back({table, keys.value(1).toString().toUtf8()});
                break;
            }
        }
    }
    return found;
}

} // namespace

void checkReferencesBySet(PgConnection& connection) {
    for (const ForeignKey& key : foreignKeys(connection))
        runPlain(connection, "ALTER TABLE " + identifier(connection, key.table) +
                                 " DROP CONSTRAINT IF EXISTS " + identifier(connection, key.name));
    for (const char* statement : functionStatements)
        runPlain(connection, statement);
    for (const QByteArray& statement : triggerStatements())
        runPlain(connection, statement);
}

bool moveToSetReferences(PgConnection& connection) {
    if (foreignKeys(connection).empty())
        return true;
    connection.run("BEGIN");
    try {
        // Dropping a key locks its tables against readers: a reader's long scan is not waited out.
        connection.run("SET LOCAL lock_timeout = '2s'");
        checkReferencesBySet(connection);
        connection.run("COMMIT");
        return true;
    } catch (const Error&) {
        connection.rollback();
        return false;
    }
}

} // namespace objectserver::detail
