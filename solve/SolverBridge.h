// The program's one go-between to the solver library.
#pragma once

#include "model/DBLoginListener.h"
#include "model/ModelItemFilter.h"
#include "solverlib/VLMInterface.h"

#include <wx/string.h>

#include <functional>

class SolutionText;
class wxArrayString;

/// Which solver SolverBridge::CreateSolver makes.
enum class SolverKind : int {
    /// No solver: the bridge is left without one.
    None = 0,
    /// The solver library's rating solver.
    Ratings = 2,
};

/// Owns the solver and the weight generator that VLMLib creates for it,
/// keeps the filter that says what to solve, runs a solve or a weight
/// generation and turns the outcome into message lines. It is the solver's
/// listener (progress and cancel) and a login listener of the open model,
/// through which the model's database reaches the library. The main window
/// holds one for its whole life; everything runs on the GUI thread.
class SolverBridge : public SolverListener, public DBLoginListener {
public:
    /// Receives the short progress texts; an empty text clears them.
    using StatusCallback = std::function<void(const wxString&)>;

    /// Creates the solver and the weight generator when the library is
    /// available.
    SolverBridge();
    /// Releases the solver and the weight generator in the library.
    ~SolverBridge() override;

    SolverBridge(const SolverBridge&) = delete;
    SolverBridge& operator=(const SolverBridge&) = delete;

    /// Where the progress texts go; none by default.
    void SetStatusCallback(StatusCallback callback) { status_ = std::move(callback); }
    /// Called now and then while the library works for a solve or a weight
    /// generation, from inside its long reads of the model too; none by
    /// default. It may paint windows but must not use the model.
    void SetProgressCallback(std::function<void()> progress) { progress_ = std::move(progress); }
    ModelItemFilter& GetFilter() { return filter_; }
    /// Releases the solver; SolverKind::Ratings creates a new one (when the
    /// library is available) with the bridge as its listener. Whether a
    /// solver exists afterwards.
    bool CreateSolver(SolverKind kind);
    /// Solves the filter's selection into the container; the listener (when
    /// given) hears the progress instead of the bridge. True only when the
    /// container holds a solution; the lines say what happened.
    bool Solve(SolutionText* container, wxArrayString& messages, SolverListener* listener);
    /// The next progress report asks the solver to stop.
    void Cancel() { cancelled_ = true; }
    /// Clears the model's criteria weights and generates them again for
    /// every decision maker the current user may see, stopping at the first
    /// failure. True when all succeeded.
    bool GenerateWeights(SolutionText* container, wxArrayString& messages);

    /// "Solving..." below 100 %, nothing at 100 %; continue unless cancelled.
    bool Progress(int percent) override;
    /// Opens a model database by name in the library; false without it.
    bool Connect(const wxString& name, const wxString& user, const wxString& password) override;
    /// Hands the model's database to the solver and the weight generator.
    void DatabaseOpened(DBManager* database) override;

private:
    void ShowStatus(const wxString& text);
    /// The line that names the criteria the model's tree does not reach;
    /// empty without a model or for a sound tree.
    wxString DamagedTreeLine();
    /// The line for a request that finds no solver or weight generator.
    wxString MissingLibraryLine(const wxChar* otherwise) const;
    /// The database the library reads through, watched while it lives.
    DBManager* WatchedDatabase();
    void Tick();

    SolverInterface* solver_ = nullptr;
    WeightGenerator* weightGenerator_ = nullptr;
    bool cancelled_ = false;
    // Whether the library was there when the bridge was made.
    bool libraryAvailable_ = false;
    ModelItemFilter filter_;
    StatusCallback status_;
    std::function<void()> progress_;
};
