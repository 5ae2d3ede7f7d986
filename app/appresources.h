#pragma once
// The program's artwork (side bitmap, logo, icon) lives in a static library's resource file,
// which the linker keeps only when something asks for it.
void loadAppResources();

class QFont;
// The program's windows are small and fixed; this compact face lets every caption fit them.
QFont compactFont();
