// Per-process isolation for tests: every settings file, lock file and working
// copy a test makes lands in a temporary folder of its own.
#pragma once

#include <wx/string.h>

#include <functional>

namespace testenv {

/// Creates the temporary folders and points HOME, XDG_CONFIG_HOME,
/// XDG_CONFIG_DIRS, XDG_RUNTIME_DIR, TMPDIR and XDG_STATE_HOME at them.
/// With kSharedRootVariable set, a child process that a test started uses
/// the root it names, its parent's, and leaves it for the parent to remove.
void Isolate();

/// The variable that hands a test's root to a child process.
extern const char* const kSharedRootVariable;

/// Removes the folders unless ORVEX_KEEP_TEST_DIRS is set.
void Cleanup();

/// The test's own root folder and its subfolders.
wxString Root();
wxString HomeDir();
wxString ConfigHome();
wxString ConfigDirs();
wxString TempDir();
wxString StateHome();

/// Turns wx asserts into test failures instead of modal dialogs or aborts.
void InstallAssertHandler();

/// Keeps the toolkit's log level where the released program keeps it: no
/// debug or trace messages are built unless WXTRACE asks for them.
void UseTheProgramsLogLevel();

/// Runs `run` with wx asserts counted instead of failing the test and
/// answers how many fired: for tests that show a caller's bug is caught.
int CountAsserts(const std::function<void()>& run);

/// Folder of the checked-in test data.
wxString DataDir();

} // namespace testenv
