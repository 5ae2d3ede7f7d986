/*
 * Keeps the slice length in one file-level variable, starting at SlicedWork's default.
 */
#include "slicing.h"

#include "slicedwork.h"

namespace selection {

namespace {
int g_sliceMs = services::SlicedWork::defaultSliceMs;
}

int sliceMilliseconds() {
    return g_sliceMs;
}

void setSliceMilliseconds(int milliseconds) {
    g_sliceMs = milliseconds;
}

} // namespace selection
