#pragma once
// The program's artwork (side bitmap, logo, icon) lives in a static library's resource file,
// which the linker keeps only when something asks for it.
void loadAppResources();
