#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {
wxString g_root;
bool g_shared = false;
int g_assertCount = 0;

void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_assertCount;
}

wxString Sub(const char* name) {
    return g_root + wxS("/") + wxString::FromUTF8(name);
}

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assert in " << func.utf8_str() << ": " << cond.utf8_str() << " " << msg.utf8_str();
}
// A new root folder of this process's own.
void MakeRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/orvex-test-XXXXXX";
    char* made = mkdtemp(tmpl.data());
    if (!made) {
        tmpl = "/tmp/orvex-test-XXXXXX";
        made = mkdtemp(tmpl.data());
    }
    if (!made)
        std::abort();
    g_root = wxString::FromUTF8(made);
}

} // namespace

namespace testenv {

const char* const kSharedRootVariable = "ORVEX_TEST_SHARED_ROOT";

void Isolate() {
    // A child the test started works in its parent's folders, which the
    // parent removes.
    if (const char* shared = std::getenv(kSharedRootVariable); shared && *shared) {
        g_root = wxString::FromUTF8(shared);
        g_shared = true;
    } else {
        MakeRoot();
    }
    for (const char* d : {"home", "config", "configdirs", "runtime", "tmp", "state"})
        mkdir(Sub(d).utf8_str(), 0700);
    setenv("HOME", Sub("home").utf8_str(), 1);
    setenv("XDG_CONFIG_HOME", Sub("config").utf8_str(), 1);
    setenv("XDG_CONFIG_DIRS", Sub("configdirs").utf8_str(), 1);
    setenv("XDG_RUNTIME_DIR", Sub("runtime").utf8_str(), 1);
    setenv("TMPDIR", Sub("tmp").utf8_str(), 1);
    // Where a logout keeps unsaved work: never the user's own.
    setenv("XDG_STATE_HOME", Sub("state").utf8_str(), 1);
}

void Cleanup() {
    if (g_root.empty() || g_shared || std::getenv("ORVEX_KEEP_TEST_DIRS"))
        return;
    wxFileName::Rmdir(g_root, wxPATH_RMDIR_RECURSIVE);
}

wxString Root() {
    return g_root;
}
wxString HomeDir() {
    return Sub("home");
}
wxString ConfigHome() {
    return Sub("config");
}
wxString ConfigDirs() {
    return Sub("configdirs");
}
wxString TempDir() {
    return Sub("tmp");
}
wxString StateHome() {
    return Sub("state");
}

void InstallAssertHandler() {
    wxSetAssertHandler(AssertToFailure);
}

void UseTheProgramsLogLevel() {
#ifdef NDEBUG
    // Besides matching the program, this keeps the toolkit's drag start from
    // building a trace message it never frees, which the leak check would
    // report under every real drag.
    if (!wxGetEnv(wxS("WXTRACE"), nullptr))
        wxLog::SetLogLevel(wxLOG_Info);
#endif
}

int CountAsserts(const std::function<void()>& run) {
    g_assertCount = 0;
    const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    run();
    wxSetAssertHandler(previous);
    return g_assertCount;
}

wxString DataDir() {
#ifdef ORVEX_TEST_DATA_DIR
    return wxString::FromUTF8(ORVEX_TEST_DATA_DIR);
#else
    return wxString();
#endif
}

} // namespace testenv
