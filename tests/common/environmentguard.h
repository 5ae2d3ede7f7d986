#pragma once
// One environment variable set or unset for as long as the guard lives, and put back as it was
// after, however the case ends: a failed QCOMPARE returns from the case at once, and a variable
// undone by hand after it would stay changed for every later case.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {}
    EnvironmentGuard(const char* name, const QByteArray& value)
        : EnvironmentGuard(name) {
        set(value);
    }
    ~EnvironmentGuard() {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    void set(const QByteArray& value) { qputenv(m_name, value); }
    void unset() { qunsetenv(m_name); }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};
