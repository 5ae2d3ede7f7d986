#pragma once
// How long the selection's long work (a tick of many nodes, a large batch into the verified list)
// runs before it lets events run again.

namespace selection {

int sliceMilliseconds();
// Tests shorten it, so that a network of a modest size is worked in several slices.
void setSliceMilliseconds(int milliseconds);

} // namespace selection
