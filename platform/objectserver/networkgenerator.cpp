/*
 * Builds a synthetic network description from GenerateOptions and imports it through importParsed.
 * The counts are checked first, and the total row count is estimated in floating point against
 * MaxGeneratedRows before anything is built. Each top-level subsystem heads a chain of depth + 1
 * nested subsystems. Each subsystem in the chain gets the same number of devices, each with its
 * NVs and objects. Devices are numbered across the whole network, and that number drives their
 * names and addresses.
 */
#include "networkgenerator.h"

#include "importer.h"

namespace objectserver {

using namespace detail;

namespace {

// The three tables are indexed together by i % 6, so an NV's format type, SNVT id and length
// always come from the same entry.
const char* const formatTypes[] = {"temp_p", "percent", "switch", "count", "lux", "flow"};
const int snvtIds[] = {105, 81, 95, 8, 79, 15};
const int lengths[] = {2, 2, 2, 2, 2, 2};

// Example for number 300: the name is "Controller 00300", subnetId is 1 + 300 / 127 = 3 and nodeId
// is 1 + 300 % 127 = 47. Number 127 gives subnet 2, node 1.
DeviceDescription generateDevice(const GenerateOptions& o, int number) {
    DeviceDescription device;
    device.name = QStringLiteral("Controller %1").arg(number, 5, 10, QLatin1Char('0'));
    // A tavikEvery of 0 gives no such devices, and it also keeps % from taking a zero divisor.
    const bool tavik = o.tavikEvery > 0 && number % o.tavikEvery == 0;
    device.programId = tavik ? QString::fromLatin1(TavikProgramId) : QStringLiteral("9F0A1B2C3D4E5F60");
    device.subnetId = 1 + number / 127;
    device.nodeId = 1 + number % 127;
    for (int i = 0; i < o.nvs; ++i) {
        NvDescription nv;
        // Even indices are inputs and odd ones outputs: i = 0 is "nviValue01" with direction 0,
        // and i = 1 is "nvoValue02" with direction 1.
        const bool output = i % 2 == 1;
        nv.name = QStringLiteral("%1Value%2")
                      .arg(output ? QLatin1String("nvo") : QLatin1String("nvi"))
                      .arg(i + 1, 2, 10, QLatin1Char('0'));
        nv.direction = output ? 1 : 0;
        // Counts down per NV: i = 0 gets 0x3FFF, i = 1 gets 0x3FFE.
        nv.selector = 0x3FFF - i;
        nv.formatType = QLatin1String(formatTypes[i % 6]);
        nv.serviceType = i % 3;
        nv.priority = false;
        nv.authentication = false;
        // True for i = 3, 7, 11 and so on.
        nv.sync = i % 4 == 3;
        nv.index = i;
        nv.snvtId = snvtIds[i % 6];
        nv.length = lengths[i % 6];
        device.nvs.push_back(std::move(nv));
    }
    // Example for 5 NVs and 2 objects: NV i goes to object i * 2 / 5, so Block 1 gets NVs 0, 1 and
    // 2, and Block 2 gets NVs 3 and 4. With more objects than NVs, some objects stay empty.
    device.objects.resize(size_t(o.objects));
    for (int k = 0; k < o.objects; ++k)
        device.objects[size_t(k)].name = QStringLiteral("Block %1").arg(k + 1);
    // Contiguous shares: NV i belongs to object i * objects / nvs (in 64 bits: the product
    // outgrows 32 bits long before the network outgrows memory).
    for (int i = 0; i < o.nvs && o.objects > 0; ++i)
        device.objects[size_t(qint64(i) * o.objects / o.nvs)].nvs.push_back(i);
    return device;
}

} // namespace

namespace detail {

// A refusal comes back as an ImportResult with ok false, so nothing is built or written.
std::variant<Description, ImportResult> generatedDescription(const GenerateOptions& o) {
    if (o.name.isEmpty() || o.subsystems < 0 || o.depth < 0 || o.devices < 0 || o.objects < 0 || o.nvs < 0 ||
        o.tavikEvery < 0)
        return ImportResult{
            false, QStringLiteral("generate: the name must not be empty and every count must be 0 or more")};
    // depth counts levels below the top-level subsystem, which sits at depth 1, so the deepest
    // allowed value is MaxSubsystemDepth - 1.
    if (o.depth > MaxSubsystemDepth - 1)
        return ImportResult{
            false, QStringLiteral("generate: --depth %1 would nest subsystems %2 deep; at most %3 levels "
                                  "are allowed (--depth %4)")
                       .arg(o.depth)
                       .arg(qint64(o.depth) + 1)
                       .arg(MaxSubsystemDepth)
                       .arg(MaxSubsystemDepth - 1)};
    // Counted in floating point: the products of four 32-bit counts overflow even 64 bits.
    const double devices = double(o.subsystems) * (double(o.depth) + 1) * double(o.devices);
    const double rows = double(o.subsystems) * (double(o.depth) + 1) + devices * (1.0 + o.nvs + o.objects);
    if (rows > double(MaxGeneratedRows))
        return ImportResult{
            false, QStringLiteral("generate: the network would hold %1 subsystems, devices, NVs and objects; "
                                  "at most %2 are generated")
                       .arg(rows, 0, 'g', 4)
                       .arg(MaxGeneratedRows)};
    Description description;
    NetworkDescription network;
    network.name = o.name;
    // Pre-incremented, so the first device is number 1. It is never reset between subsystems.
    int deviceNumber = 0;
    for (int s = 0; s < o.subsystems; ++s) {
        SubsystemDescription top;
        top.name = QStringLiteral("Area %1").arg(s + 1, 3, 10, QLatin1Char('0'));
        // Build the chain innermost first, then hang it below the top-level subsystem.
        std::vector<SubsystemDescription> chain(size_t(o.depth) + 1);
        chain[0].name = top.name;
        for (int level = 1; level <= o.depth; ++level)
            chain[size_t(level)].name = QStringLiteral("%1.%2").arg(top.name).arg(level);
        for (auto& subsystem : chain) {
            for (int d = 0; d < o.devices; ++d)
                subsystem.devices.push_back(generateDevice(o, ++deviceNumber));
        }
        // Moves each level into the one above, starting from the deepest. Each subsystem therefore
        // already holds its own child when it moves.
        for (int level = o.depth; level > 0; --level)
            chain[size_t(level) - 1].subsystems.push_back(std::move(chain[size_t(level)]));
        network.subsystems.push_back(std::move(chain[0]));
    }
    description.networks.push_back(std::move(network));
    return description;
}

} // namespace detail

// Builds in memory first, then writes through the same all-or-nothing import as a parsed file.
ImportResult generateNetwork(const QString& databasePath, const GenerateOptions& options) {
    auto made = generatedDescription(options);
    if (auto* refused = std::get_if<ImportResult>(&made))
        return *refused;
    return importParsed(databasePath, std::get<Description>(made));
}

} // namespace objectserver
