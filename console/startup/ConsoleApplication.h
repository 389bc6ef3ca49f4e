#pragma once
// The teacher console's run from the first check to the last clean-up: the
// checks against other instances, the mode, the application object, the
// console context (the data module, whose constructor runs the start-up
// hook, and the advertiser), the main window, the event loop, and the
// shut-down in reverse order. The logger is opened before and closed after,
// by main().

// Returns the program's exit code: 0, or 4, 5 or 6 when the start-up cannot
// go on.
int RunConsole(int& argc, char** argv);

// The application object's settings, once it exists: numbers in the C
// locale and the program's title.
void ConfigureConsoleApplication();
