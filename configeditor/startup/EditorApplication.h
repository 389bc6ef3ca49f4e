#pragma once
// The configuration editor's run: the application object, the data module
// (whose constructor runs InitConfig), the main window, the event loop, and
// the end in reverse order (the window, then the data module, which runs
// ExitConfig and saves the settings). The log is opened before and closed
// after, by main().

// The program's exit code: always 0, also after an error that ended it (it
// has been shown) and after a request to end by signal.
int RunEditor(int& argc, char** argv);

// The application object's settings, once it exists: numbers in the C
// locale and the program's title.
void ConfigureEditorApplication();
