#include "solve/SolverLibrary.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <dlfcn.h>

const wchar_t* const kSolverLibraryTraceMask = L"orvex.solverlib";

namespace {

VLMEntryPoints g_entryPoints;
wxDllType g_module = nullptr;

template <typename Fn>
Fn Lookup(wxDynamicLibrary& library, const char* name) {
    // RawGetSymbol stays quiet about a missing name: that is not an error
    // anyone is told about.
    return reinterpret_cast<Fn>(library.RawGetSymbol(name));
}

} // namespace

SolverLibrary::SolverLibrary() {
    Load(GetDefaultPath());
}

SolverLibrary::SolverLibrary(const wxString& path) {
    Load(path);
}

SolverLibrary::~SolverLibrary() {
    if (!owner_)
        return;
    if (g_module)
        wxDynamicLibrary::Unload(g_module);
    g_module = nullptr;
    g_entryPoints = VLMEntryPoints();
}

wxString SolverLibrary::GetDefaultPath() {
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    return wxFileName(program.GetPath(), wxS("VLMLib.so")).GetFullPath();
}

bool SolverLibrary::IsAvailable() {
    const VLMEntryPoints& e = g_entryPoints;
    return g_module && e.setDBManager && e.setDataSource && e.createSolver && e.releaseSolver && e.wgCreate &&
           e.wgRelease && e.wgInitialize && e.wgGenerateWeights;
}

const VLMEntryPoints& SolverLibrary::GetEntryPoints() {
    return g_entryPoints;
}

void SolverLibrary::Load(const wxString& path) {
    wxCHECK_RET(!g_module, "the solver library is loaded once per process");
    owner_ = true;
    // A missing library is not reported at start-up, but the loader's reason
    // is traced: a module that is there and will not load is a fault to find.
    if (!wxFileName(path).IsAbsolute()) {
        wxLogTrace(kSolverLibraryTraceMask, "the solver library path is not absolute: \"%s\"", path);
        return;
    }
    wxDynamicLibrary library;
    wxString reason;
    {
        wxLogNull quiet;
        if (!library.Load(path, wxDL_NOW | wxDL_VERBATIM | wxDL_QUIET)) {
            // Read straight after the failed open, before another call of the
            // loader replaces it.
            const char* loaderError = dlerror();
            reason = loaderError ? wxString::FromUTF8(loaderError) : wxString(wxS("no reason given"));
        }
    }
    if (!library.IsLoaded()) {
        wxLogTrace(kSolverLibraryTraceMask, "the solver library %s cannot be loaded: %s", path, reason);
        return;
    }
    VLMEntryPoints found;
    found.setDBManager = Lookup<VLMSetDBManagerFn>(library, "VLMSetDBManager");
    found.setDataSource = Lookup<VLMSetDataSourceFn>(library, "VLMSetDataSource");
    found.createSolver = Lookup<VLMCreateSolverFn>(library, "VLMCreateSolver");
    found.releaseSolver = Lookup<VLMReleaseSolverFn>(library, "VLMReleaseSolver");
    found.wgCreate = Lookup<VLMWGCreateFn>(library, "VLMWGCreate");
    found.wgRelease = Lookup<VLMWGReleaseFn>(library, "VLMWGRelease");
    found.wgInitialize = Lookup<VLMWGInitializeFn>(library, "VLMWGInitialize");
    found.wgGenerateWeights = Lookup<VLMWGGenerateWeightsFn>(library, "VLMWGGenerateWeights");
    const bool complete = found.setDBManager && found.setDataSource && found.createSolver && found.releaseSolver &&
                          found.wgCreate && found.wgRelease && found.wgInitialize && found.wgGenerateWeights;
    // An incomplete module is freed here by the library object: the table
    // stays empty, so nothing of it can be called.
    if (!complete) {
        wxLogTrace(kSolverLibraryTraceMask, "the solver library %s lacks an entry point", path);
        return;
    }
    g_entryPoints = found;
    g_module = library.Detach();
}
