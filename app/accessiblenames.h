#pragma once
// What a screen reader says of the program's controls whose captions do not say it (a list, a
// tree, a progress bar, a text field) or say too little (a glyph, a button whose purpose the
// caption leaves open), kept in one place for every window; and the wizard's page container, whose
// hidden tab bar never takes the focus it is said to pass on.

namespace accessiblenames {

// For the whole program, from now on; once is enough, more calls do nothing. Needs the
// application object.
void install();

} // namespace accessiblenames
