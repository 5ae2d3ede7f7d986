#pragma once
// What a screen reader says of the program's controls whose captions do not say it (a list, a
// tree, a progress bar, a text field) or say too little (a glyph, a button whose purpose the
// caption leaves open), kept in one place for every window; and the wizards' off-screen focus
// decoys, which an assistive technology is told are neither shown nor focusable, since no user
// can reach or see them.

namespace accessiblenames {

// For the whole program, from now on; once is enough, more calls do nothing. Needs the
// application object.
void install();

} // namespace accessiblenames
