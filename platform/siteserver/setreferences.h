#pragma once
// The references between the site server's tables (a device's subsystem, an NV's device...),
// checked once per statement for all of its rows instead of one row at a time. A foreign key
// makes the server look up the parent of every row a COPY adds, which made a push of a whole
// domain several times slower than the COPY itself; statement triggers over the statement's rows
// give the same refusals, with the same wording, in one join per reference.

namespace objectserver::detail {

class PgConnection;

// In the transaction the caller holds, on tables `init` made: drops the foreign keys of our
// tables and puts the set checks in their place. Needs the tables' owner.
void checkReferencesBySet(PgConnection& connection);

// A server made by an earlier `init` still holds foreign keys: moves it to the set checks in a
// transaction of its own, waiting for the tables at most a short time so that readers on other
// workstations are held back no longer than that. False, with nothing changed, when it could not
// (the tables stayed busy, or the role does not own them): the foreign keys then go on checking
// as before.
bool moveToSetReferences(PgConnection& connection);

} // namespace objectserver::detail
