#pragma once
// CRegistry: text values of keys under HKEY_LOCAL_MACHINE, and the deletion of a whole key tree.
// Every read failure gives the empty text; every key opened is closed before a call returns. Texts
// travel as one byte a character (ISO-8859-1), stored without a terminating zero.

#include <QString>

#include "registry.h"

class CRegistry {
public:
    // The value, or the empty text when it is missing, unreadable or not of text type (whose
    // read gives the empty text too).
    QString MachineSetting(const QString& section, const QString& key) const;
    // The write of a value, creating the section's keys on the way. The result tells whether the
    // value was written, so a caller never has to report a failed write as a success.
    [[nodiscard]] bool setMachineSetting(const QString& section, const QString& key, const QString& setting);
    // True when the key and every key below it are gone. A subkey that cannot be deleted stops the
    // deletion; what was deleted before it stays deleted.
    bool DeleteMachineKey(const QString& section);
    // After a failed deletion, tells a missing key from one that stayed: false only when the hive
    // says the key is not there. A hive that cannot be read may still hold it.
    bool MachineKeyExists(const QString& section) const;

private:
    static bool QueryStringValue(registry::HKEY root, const QString& section, const QString& key,
                                 QString& value);
    static bool SetStringValue(registry::HKEY root, const QString& section, const QString& key,
                               const QString& setting);
    static bool DeleteKeyTree(registry::HKEY root, const QString& section);
    static QString StripNull(const QString& text);
};
