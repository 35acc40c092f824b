// Loading VLMLib at run time and the table of its eight entry points.
#pragma once

#include "solverlib/VLMInterface.h"

#include <wx/string.h>

/// The trace mask of a module that could not be loaded: run with
/// WXTRACE=orvex.solverlib to see why.
extern const wchar_t* const kSolverLibraryTraceMask;

/// The solver library's entry points, in the order in which they are looked
/// up. One table per process; all empty while the library is not available.
struct VLMEntryPoints {
    VLMSetDBManagerFn setDBManager = nullptr;
    VLMSetDataSourceFn setDataSource = nullptr;
    VLMCreateSolverFn createSolver = nullptr;
    VLMReleaseSolverFn releaseSolver = nullptr;
    VLMWGCreateFn wgCreate = nullptr;
    VLMWGReleaseFn wgRelease = nullptr;
    VLMWGInitializeFn wgInitialize = nullptr;
    VLMWGGenerateWeightsFn wgGenerateWeights = nullptr;
};

/// Loads VLMLib when constructed and unloads it when destroyed. The library
/// counts as available only when the module loaded and exports all eight
/// entry points; a module that lacks one is freed at once and none of its
/// functions is ever called. A failed load shows nothing: the solver bridge
/// reports it when something is asked of the library. Its cause (the
/// loader's message) is traced under kSolverLibraryTraceMask. The
/// application holds one for the whole run.
class SolverLibrary {
public:
    /// Loads VLMLib.so from the program's own folder.
    SolverLibrary();
    /// Loads the module at an absolute path.
    explicit SolverLibrary(const wxString& path);
    /// Frees the module it loaded and empties the table.
    virtual ~SolverLibrary();

    SolverLibrary(const SolverLibrary&) = delete;
    SolverLibrary& operator=(const SolverLibrary&) = delete;

    /// Whether the module is loaded with all eight entry points.
    static bool IsAvailable();
    /// The process-wide table; every entry is null while not available.
    static const VLMEntryPoints& GetEntryPoints();
    /// VLMLib.so beside the running program. Never the working folder: the
    /// program must not pick up a module that happens to lie there.
    static wxString GetDefaultPath();

private:
    void Load(const wxString& path);

    // Only the object that loaded the module frees it.
    bool owner_ = false;
};
