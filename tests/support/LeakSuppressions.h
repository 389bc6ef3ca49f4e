#pragma once
// What LeakSanitizer is not to report in a widget test program: Fontconfig
// keeps its configuration until the process ends and Qt never frees it, and
// Qt's X11 platform leaves D-Bus a buffer when it looks for a session bus
// that a test's X server has not; neither is a leak of ours. One
// definition per program: include this from its one test file or from the
// fixtures that file includes, never define the function beside it.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
