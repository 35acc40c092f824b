// Loading VLMLib: the real module, one that lacks an entry point, a missing
// file, and the table after unloading.
#include "solve/SolverLibrary.h"

#include "SolveTestSupport.h"
#include "solve/SolutionText.h"
#include "solve/SolveTexts.h"
#include "solve/SolverBridge.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/dynlib.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <dlfcn.h>

namespace {

using solvetest::RecordingLog;

std::vector<const void*> Entries() {
    const VLMEntryPoints& e = SolverLibrary::GetEntryPoints();
    return {reinterpret_cast<const void*>(e.setDBManager), reinterpret_cast<const void*>(e.setDataSource),
            reinterpret_cast<const void*>(e.createSolver), reinterpret_cast<const void*>(e.releaseSolver),
            reinterpret_cast<const void*>(e.wgCreate),     reinterpret_cast<const void*>(e.wgRelease),
            reinterpret_cast<const void*>(e.wgInitialize), reinterpret_cast<const void*>(e.wgGenerateWeights)};
}

bool TableIsEmpty() {
    for (const void* entry : Entries())
        if (entry)
            return false;
    return true;
}

TEST(SolverLibrary, TheRealModuleBesideTheProgramIsAvailableUntilUnloaded) {
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    EXPECT_EQ(wxFileName(program.GetPath(), wxS("VLMLib.so")).GetFullPath(), SolverLibrary::GetDefaultPath());
    EXPECT_FALSE(SolverLibrary::IsAvailable());
    {
        RecordingLog log;
        SolverLibrary library;
        EXPECT_TRUE(SolverLibrary::IsAvailable());
        for (const void* entry : Entries())
            EXPECT_NE(nullptr, entry);
        EXPECT_TRUE(log.messages.empty());
    }
    EXPECT_FALSE(SolverLibrary::IsAvailable());
    EXPECT_TRUE(TableIsEmpty());
    // Freed, not just forgotten.
    void* still = dlopen(SolverLibrary::GetDefaultPath().utf8_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(nullptr, still);
    if (still)
        dlclose(still);
}

// Missing, elsewhere, or only in the working folder: not available, and
// nothing said about it.
TEST(SolverLibrary, AMissingModuleIsUnavailableWithoutAWord) {
    const wxString programFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(programFolder));
    const wxString paths[] = {testenv::TempDir() + wxS("/no/such/VLMLib.so"), wxS("VLMLib.so"), wxS("./VLMLib.so"),
                              wxString()};
    for (const wxString& path : paths) {
        RecordingLog log;
        {
            SolverLibrary library(path);
            EXPECT_FALSE(SolverLibrary::IsAvailable()) << path;
            EXPECT_TRUE(TableIsEmpty()) << path;
        }
        EXPECT_TRUE(log.messages.empty()) << path << ": " << log.messages.front();
    }
    wxSetWorkingDirectory(cwd);
}

// Why a module is not there reaches the trace, with the loader's own words;
// still nobody is shown a thing and the table stays empty.
TEST(SolverLibrary, AModuleThatWillNotLoadTracesTheLoadersReason) {
    const wxString notAModule = testenv::TempDir() + wxS("/NotAModule.so");
    {
        wxFFile file(notAModule, wxS("w"));
        ASSERT_TRUE(file.IsOpened());
        file.Write(wxString(wxS('x'), 512));
    }
    const wxString missing = testenv::TempDir() + wxS("/no/such/VLMLib.so");
    const struct {
        wxString path;
        wxString said; // a piece of the trace
    } cases[] = {
        // The loader's own message follows ours.
        {notAModule, wxS("cannot be loaded: ") + notAModule + wxS(": invalid ELF header")},
        {missing, wxS("cannot be loaded: ") + missing + wxS(": cannot open shared object file")},
        {wxS("VLMLib.so"), wxS("not absolute")},
        {ORVEX_PARTIAL_VLMLIB_PATH, wxS("lacks an entry point")},
    };
    wxLog::AddTraceMask(kSolverLibraryTraceMask);
    for (const auto& c : cases) {
        RecordingLog log;
        {
            SolverLibrary library(c.path);
            EXPECT_FALSE(SolverLibrary::IsAvailable()) << c.path;
            EXPECT_TRUE(TableIsEmpty()) << c.path;
        }
        ASSERT_EQ(1u, log.messages.size()) << c.path;
        EXPECT_NE(wxNOT_FOUND, log.messages.front().Find(c.said)) << log.messages.front();
    }
    wxLog::RemoveTraceMask(kSolverLibraryTraceMask);
}

// A module that lacks VLMWGGenerateWeights is treated as no module at all:
// the bridge creates nothing and none of the module's functions is called.
TEST(SolverLibrary, AModuleLackingAnEntryPointIsNeverCalled) {
    // Our own handle keeps the module mapped, so its call counter survives
    // the loader freeing it.
    wxDynamicLibrary watcher(ORVEX_PARTIAL_VLMLIB_PATH, wxDL_NOW | wxDL_VERBATIM);
    ASSERT_TRUE(watcher.IsLoaded());
    auto calls = reinterpret_cast<int (*)()>(watcher.RawGetSymbol("PartialModuleCalls"));
    ASSERT_NE(nullptr, calls);
    ASSERT_NE(nullptr, watcher.RawGetSymbol("VLMWGInitialize"));

    solvetest::TestModel model;
    {
        SolverLibrary library(ORVEX_PARTIAL_VLMLIB_PATH);
        EXPECT_FALSE(SolverLibrary::IsAvailable());
        EXPECT_TRUE(TableIsEmpty());

        SolverBridge bridge;
        bridge.GetFilter().SetModel(&model.Get());
        bridge.GetFilter().SelectAllAlternatives();
        bridge.GetFilter().SelectAllDecisionMakers();
        bridge.DatabaseOpened(&model->GetStore().GetDatabase());
        EXPECT_FALSE(bridge.Connect(model.Path(), wxString(), wxString()));
        SolutionText text(&model.Get());
        wxArrayString messages;
        EXPECT_FALSE(bridge.Solve(&text, messages, nullptr));
        EXPECT_EQ(std::vector<wxString>{SolveTexts::SolverLibraryMissing}, solvetest::Lines(messages));
        EXPECT_FALSE(bridge.GenerateWeights(&text, messages));
        EXPECT_EQ(std::vector<wxString>{SolveTexts::SolverLibraryMissing}, solvetest::Lines(messages));
    }
    EXPECT_EQ(0, calls());
    EXPECT_TRUE(TableIsEmpty());
}

} // namespace
