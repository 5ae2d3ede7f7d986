#pragma once
// A numbered error raised to a director, with its description.

#include <QString>

#include <functional>
#include <optional>

namespace plugin {

inline const QString ErrorSource = QStringLiteral("Kalvex Orvane Sketra Utility");
constexpr qint32 ReadOnlyProperty = 20002;
constexpr qint32 PlugInError = 20006;

struct AutomationError {
    qint32 number = 0;
    QString description;
};

// Work that may end after a box was closed reports its end, with its error if any, through this.
using Completion = std::function<void(const std::optional<AutomationError>&)>;

} // namespace plugin
