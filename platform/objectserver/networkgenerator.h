#pragma once
// Synthetic networks for benchmarks and large-network tests.

#include "description.h"
#include "objectserver.h"

#include <variant>

namespace objectserver {

struct GenerateOptions {
    QString name;
    int subsystems = 1; // top-level subsystems
    int depth = 0;      // each top-level subsystem holds a chain of this many nested ones
    int devices = 1;    // devices in every subsystem, top-level and nested
    int objects = 0;    // Corlex objects per device; they share the device's NVs between them
    int nvs = 0;        // NVs per device
    int tavikEvery = 0; // every K-th device of the network is a Tavik device; 0: none
};

// The most subsystems, devices, NVs and Corlex objects one generated network holds together: the
// network is built in memory before it is written.
inline constexpr qint64 MaxGeneratedRows = 2'000'000;

// Adds the network to the database (created when missing); the same checks as an import.
ImportResult generateNetwork(const QString& databasePath, const GenerateOptions& options);

namespace detail {
// The description of the network, or the reason none is made.
std::variant<Description, ImportResult> generatedDescription(const GenerateOptions& options);
} // namespace detail

} // namespace objectserver
