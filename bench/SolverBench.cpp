// Builds a large model with the storage layer and times, in one run, a plain
// scan of every rating value (and the same through SQLite's own calls), the
// library's Solve (with the memory it adds),
// weight generation for every decision maker, and loading one rating's values
// as the window does. Sizes come from the command line:
//   solver_bench [alternatives leaves decision-makers [model file to keep]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/wxsqlite3.h>

#include "model/Measurement.h"
#include "model/ModelItem.h"
#include "model/ModelStore.h"
#include "solverlib/VLMInterface.h"
#include "storage/DBManager.h"
#include "storage/ModelItemID.h"
#include "storage/SchemaTables.h"
#include "storage/SQLiteConnection.h"
#include "storage/SolutionContainer.h"

// After wxSQLite3's header, whose enumerators share names with its macros.
#include <sqlite3.h>

namespace {

// The bench model: 1,000 alternatives x 200 leaves x 10 decision makers.
int kAlternatives = 1000;
// Set in main from the leaves argument as leaves / kLeavesPerBranch; the default of 20 branches
// with 10 leaves each gives 200 leaf criteria.
int kBranches = 20;
constexpr int kLeavesPerBranch = 10;
int kDecisionMakers = 10;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when unreadable.
long StatusKB(const char* field) {
    // Reads the file line by line, looking for one that starts with the field and a colon. atol
    // skips the spaces after it and stops at the " kB" unit, so "VmRSS:   5120 kB" gives 5120. A
    // missing file or a missing field gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

// Starts a new peak of the resident size (Linux: "5" resets VmHWM).
void ResetPeak() {
    // The temporary stream writes and closes within this statement. If the file cannot be opened,
    // nothing is written and the peak stays as it was.
    std::ofstream("/proc/self/clear_refs") << "5";
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

template <typename Table>
int Insert(Table& table) {
    // After a successful insert this gives the table's newest OID, taken as the new row's id; it
    // gives 0 when the insert fails.
    return table.Insert() ? table.GetMaxOID() : 0;
}

class QuietListener : public SolverListener {
public:
    // Keeps the latest percent reported, which is -1 until the first report, and returns true on
    // every call.
    bool Progress(int percent) override {
        last = percent;
        return true;
    }
    int last = -1;
};

// Ids gathered while building. values counts the rating values inserted, which is kAlternatives x
// leaves x kDecisionMakers, e.g. 1,000 x 200 x 10 = 2,000,000.
struct Model {
    std::vector<int> alternatives;
    std::vector<int> decisionMakers;
    std::vector<wxString> decisionMakerNames;
    int root = 0;
    long values = 0;
};

// Fills the tables inside one transaction in dependency order: alternatives, decision makers, the
// criterion tree, and then the weightings and ratings of each decision maker. Returns false when
// any insert fails or wxSQLite3 throws; the message of a thrown error goes to stderr.
bool Build(DBManager& db, Model& model) {
    const SchemaTables& t = db.GetTables();
    wxSQLite3Database* sqlite = db.GetConnection()->GetDatabase();
    // A fixed seed makes every run build the same values, so the timings of separate runs compare
    // like with like.
    std::mt19937 random(20240607);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    try {
        sqlite->Begin();
        for (int i = 0; i < kAlternatives; ++i) {
            t.alternative->ClearRow();
            SetTextBuffer(t.alternative->Name, wxString::Format(L"Alternative %d", i + 1));
            model.alternatives.push_back(Insert(*t.alternative));
        }
        for (int i = 0; i < kDecisionMakers; ++i) {
            t.decisionMaker->ClearRow();
            // The first is the user the window opens a model as: a kept file
            // then holds no decision maker without ratings, and the window
            // solves it as it is.
            model.decisionMakerNames.push_back(i == 0 ? wxString(L"Default User")
                                                      : wxString::Format(L"Decision maker %d", i + 1));
            SetTextBuffer(t.decisionMaker->Name, model.decisionMakerNames.back());
            t.decisionMaker->Type = 2;
            model.decisionMakers.push_back(Insert(*t.decisionMaker));
        }
        // Inserts one criterion under parent, preferred higher, and returns its id or 0.
        auto criterion = [&](const wxString& name, int parent) {
            t.criterion->ClearRow();
            SetTextBuffer(t.criterion->Name, name);
            t.criterion->ParentID = parent;
            t.criterion->IsPreferredHigher = 1;
            return Insert(*t.criterion);
        };
        // The root has no parent. Every branch hangs under the root, and every leaf hangs under
        // its branch.
        model.root = criterion(L"Goal", kNoItemID);
        std::vector<int> branches;
        std::vector<std::vector<int>> leaves;
        for (int b = 0; b < kBranches; ++b) {
            branches.push_back(criterion(wxString::Format(L"Branch %d", b + 1), model.root));
            leaves.emplace_back();
            for (int l = 0; l < kLeavesPerBranch; ++l)
                leaves.back().push_back(criterion(wxString::Format(L"Leaf %d.%d", b + 1, l + 1), branches.back()));
        }

        // Inserts one weight ruler that dm both owns and evaluates for node, then one random value
        // for each child. Returns false when any value insert fails, and also when the ruler
        // insert gave 0.
        auto weighting = [&](int dm, int node, const std::vector<int>& children) {
            t.weightRuler->ClearRow();
            t.weightRuler->DMOwnerID = dm;
            t.weightRuler->DMEvaluatorID = dm;
            t.weightRuler->CriterionID = node;
            SetTextBuffer(t.weightRuler->Name, wxString::Format(L"Weighting %d/%d", dm, node));
            const int ruler = Insert(*t.weightRuler);
            for (int child : children) {
                t.weightRulerValues->WeightRulerID = ruler;
                t.weightRulerValues->CriterionID = child;
                t.weightRulerValues->Val = value(random);
                if (!t.weightRulerValues->Insert())
                    return false;
            }
            return ruler != 0;
        };
        // For each decision maker: one root weighting over the branches, one weighting per branch
        // over its leaves, then one rating per leaf that holds a value for every alternative. By
        // default that is 1 + 20 = 21 weightings and 200 ratings of 1,000 values each.
        for (int dm : model.decisionMakers) {
            if (!weighting(dm, model.root, branches))
                return false;
            for (int b = 0; b < kBranches; ++b)
                if (!weighting(dm, branches[static_cast<size_t>(b)], leaves[static_cast<size_t>(b)]))
                    return false;
            for (const auto& branch : leaves) {
                for (int leaf : branch) {
                    t.ruler->ClearRow();
                    t.ruler->DecisionMakerID = dm;
                    t.ruler->CriterionID = leaf;
                    SetTextBuffer(t.ruler->Name, wxString::Format(L"Rating %d/%d", dm, leaf));
                    const int ruler = Insert(*t.ruler);
                    for (int alternative : model.alternatives) {
                        t.rulerValues->RulerID = ruler;
                        t.rulerValues->AlternativeID = alternative;
                        t.rulerValues->Val = value(random);
                        if (!t.rulerValues->Insert())
                            return false;
                        ++model.values;
                    }
                }
            }
        }
        // Closes the connection's open result sets, so none is left running when the transaction
        // is committed.
        db.GetConnection()->FinishAllResultSets();
        sqlite->Commit();
    } catch (const wxSQLite3Exception& e) {
        std::fprintf(stderr, "building the model failed: %s\n", static_cast<const char*>(e.GetMessage().utf8_str()));
        return false;
    }
    return true;
}

// Every rating value once, straight through SQLite: the floor for any solve.
double PlainScan(DBManager& db, long& rows) {
    // rows is reset and counted here. The sum only gives the fetched columns a use, and callers
    // drop it.
    double sum = 0.0;
    rows = 0;
    wxSQLite3ResultSet values =
        db.GetConnection()->GetDatabase()->ExecuteQuery("SELECT RulerID, AlternativeID, Val FROM RulerValues");
    while (values.NextRow()) {
        sum += values.GetInt(0) + values.GetInt(1) + values.GetDouble(2);
        ++rows;
    }
    values.Finalize();
    return sum;
}

// The same rows through SQLite's own calls, one per column: what any reader
// of the values pays at least, without the wrapper's checks around each call
// that the plain scan makes. For comparison only.
double RawScan(DBManager& db, long& rows) {
    double sum = 0.0;
    rows = 0;
    // SQLiteHandleOf gives the raw connection under the wrapper. If there is no handle or the
    // statement fails to prepare, the result is 0.0 and rows stays 0.
    sqlite3* handle = SQLiteHandleOf(*db.GetConnection()->GetDatabase());
    sqlite3_stmt* values = nullptr;
    if (!handle || sqlite3_prepare_v2(handle, "SELECT RulerID, AlternativeID, Val FROM RulerValues", -1, &values,
                                      nullptr) != SQLITE_OK)
        return 0.0;
    while (sqlite3_step(values) == SQLITE_ROW) {
        sum += sqlite3_column_int(values, 0) + sqlite3_column_int(values, 1) + sqlite3_column_double(values, 2);
        ++rows;
    }
    sqlite3_finalize(values);
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 1;

    // With no arguments the defaults are kept; three sizes, optionally followed by a file to keep,
    // override them.
    if (argc != 1 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s [alternatives leaves decision-makers [model file to keep]]\n", argv[0]);
        return 2;
    }
    if (argc >= 4) {
        kAlternatives = std::atoi(argv[1]);
        const int leaves = std::atoi(argv[2]);
        kDecisionMakers = std::atoi(argv[3]);
        // This is integer division: 200 leaves give 20 branches. 205 leaves are refused below by
        // the remainder test, and 5 leaves by kBranches < 1.
        kBranches = leaves / kLeavesPerBranch;
        if (kAlternatives < 2 || kDecisionMakers < 1 || kBranches < 1 || leaves % kLeavesPerBranch != 0) {
            std::fprintf(stderr, "sizes: alternatives >= 2, decision makers >= 1, leaves a multiple of %d\n",
                         kLeavesPerBranch);
            return 2;
        }
    }
    const bool keep = argc == 5;
    // wxFileName::CreateTempFileName creates an empty file, so that file is removed below, as is
    // any kept file of the same name, and the schema is made in a fresh database.
    const wxString path = keep ? wxString(argv[4]) : wxFileName::CreateTempFileName(L"solverbench");
    if (wxFileExists(path))
        wxRemoveFile(path);

    wxDynamicLibrary library;
    // wxDL_NOW resolves all symbols at load time, and wxDL_VERBATIM takes the path as given,
    // without adding a platform suffix.
    if (!library.Load(ORVEX_VLMLIB_PATH, wxDL_NOW | wxDL_VERBATIM)) {
        std::fprintf(stderr, "cannot load %s\n", ORVEX_VLMLIB_PATH);
        return 1;
    }
    auto createSolver = reinterpret_cast<VLMCreateSolverFn>(library.GetSymbol(L"VLMCreateSolver"));
    auto releaseSolver = reinterpret_cast<VLMReleaseSolverFn>(library.GetSymbol(L"VLMReleaseSolver"));
    auto setDBManager = reinterpret_cast<VLMSetDBManagerFn>(library.GetSymbol(L"VLMSetDBManager"));
    auto wgCreate = reinterpret_cast<VLMWGCreateFn>(library.GetSymbol(L"VLMWGCreate"));
    auto wgRelease = reinterpret_cast<VLMWGReleaseFn>(library.GetSymbol(L"VLMWGRelease"));
    auto wgInitialize = reinterpret_cast<VLMWGInitializeFn>(library.GetSymbol(L"VLMWGInitialize"));
    auto wgGenerate = reinterpret_cast<VLMWGGenerateWeightsFn>(library.GetSymbol(L"VLMWGGenerateWeights"));
    // If the library lacks any of these symbols, the run ends with status 1.
    if (!createSolver || !releaseSolver || !setDBManager || !wgCreate || !wgRelease || !wgInitialize || !wgGenerate)
        return 1;

    int status = 0;
    // Holds the first decision maker's id past the block, so the model store's current user can be
    // compared with it.
    int windowUser = 0;
    {
        DBManager db;
        if (!db.OpenAs(path, wxString(), wxString(), Role::ModelOwner) || !db.CreateSchema()) {
            std::fprintf(stderr, "cannot create %s\n", static_cast<const char*>(path.utf8_str()));
            return 1;
        }
        Model model;
        Clock::time_point start = Clock::now();
        if (!Build(db, model))
            return 1;
        // Build adds at least one decision maker, because main refuses fewer, so front() exists.
        windowUser = model.decisionMakers.front();
        std::printf("model: %d alternatives, %d leaf criteria, %d decision makers, %ld rating values\n", kAlternatives,
                    kBranches * kLeavesPerBranch, kDecisionMakers, model.values);
        std::printf("build:              %8.3f s\n", Seconds(start));

        long rows = 0;
        start = Clock::now();
        PlainScan(db, rows);
        const double scan = Seconds(start);
        std::printf("plain scan:         %8.3f s  (%ld rows)\n", scan, rows);

        SolverInterface* solver = createSolver();
        WeightGenerator* generator = wgCreate();
        // One call passes the solver, the generator and the open database together.
        setDBManager(solver, generator, &db);
        QuietListener listener;
        solver->SetListener(&listener);

        // Weights first, so that the solve reads real criterion weights.
        SolutionContainer container;
        start = Clock::now();
        bool generated = wgInitialize(generator);
        // Goes through the decision makers by name and stops at the first one that fails, which
        // leaves generated false.
        for (size_t i = 0; generated && i < model.decisionMakerNames.size(); ++i) {
            bool defaultsUsed = false;
            generated = wgGenerate(generator, model.decisionMakerNames[i], &defaultsUsed, &container);
        }
        const double weights = Seconds(start);
        std::printf("weight generation:  %8.3f s  (%zu decision makers%s)\n", weights, model.decisionMakerNames.size(),
                    generated ? "" : ", FAILED");

        // Scan and solve by turns, nine times each; the fastest of each is
        // the figure, which keeps a busy machine's noise out of the ratio.
        const int rounds = 9;
        double rescan = 0.0;
        double rawScan = 0.0;
        double load = 0.0;
        double solve = 0.0;
        double firstSolve = 0.0;
        double firstLoad = 0.0;
        long added = 0;
        bool solved = true;
        // Each round times a plain scan, then a raw scan, then a load and solve of the whole tree
        // from the root, along with the memory they add.
        for (int round = 0; round < rounds; ++round) {
            start = Clock::now();
            PlainScan(db, rows);
            const double scanned = Seconds(start);
            start = Clock::now();
            RawScan(db, rows);
            const double rawScanned = Seconds(start);
            if (round == 0 || rawScanned < rawScan)
                rawScan = rawScanned;
            // Reads the resident size, resets the peak, then reads the new peak afterwards: the
            // difference is what loading and solving added, in kB. The largest difference over all
            // rounds is kept. Without /proc both reads give 0.
            const long residentBefore = StatusKB("VmRSS");
            ResetPeak();
            container.Reset();
            start = Clock::now();
            const bool loaded = solver->Load(wxString(), wxString(), wxString(), model.root);
            const double loading = Seconds(start);
            // Solve runs only when the load succeeded. solved comes last in the expression, so a
            // failure in any round stays recorded while later rounds still solve.
            solved = loaded && solver->Solve(&container) && solved;
            // Measured from the same start as loading, so the solve figures include the load time.
            const double solving = Seconds(start);
            added = std::max(added, StatusKB("VmHWM") - residentBefore);
            if (round == 0) {
                firstSolve = solving;
                firstLoad = loading;
            }
            if (round == 0 || scanned < rescan)
                rescan = scanned;
            // load holds the load time of the round with the best solve, not the fastest load
            // overall.
            if (round == 0 || solving < solve) {
                solve = solving;
                load = loading;
            }
        }
        // Eight bytes per value, in kB to match the unit of added: 2,000,000 values give 15,625
        // kB, about 15.3 MB.
        const double raw = model.values * 8.0 / 1024.0;
        std::printf("plain scan, best:   %8.3f s  (of %d)\n", rescan, rounds);
        std::printf("solve, best:        %8.3f s  (load %.3f s, %zu ratings%s)\n", solve, load,
                    container.GetValues().size(), solved ? "" : ", FAILED");
        std::printf("solve, first:       %8.3f s  (load %.3f s; the first use, as a user's first Solve All)\n",
                    firstSolve, firstLoad);
        std::printf("solve / plain scan: %8.2f\n", rescan > 0 ? solve / rescan : 0.0);
        std::printf("raw scan, best:     %8.3f s  (solve / raw scan %.2f)\n", rawScan,
                    rawScan > 0 ? solve / rawScan : 0.0);
        std::printf("memory added:       %8.1f MB peak, %.2f x the values' raw size (%.1f MB)\n", added / 1024.0,
                    raw > 0 ? added / raw : 0.0, raw / 1024.0);

        releaseSolver(solver);
        wgRelease(generator);
        // A failed generation or solve sets the exit status only after every figure has been
        // printed.
        if (!generated || !solved)
            status = 1;
    }

    // One rating's values as the window loads them, through the model store
    // (whose open adds the index on ratings); ten ratings of one leaf.
    {
        ModelStore store;
        if (store.Open(path) != ModelErrorNone) {
            std::fprintf(stderr, "the model store cannot open %s\n", static_cast<const char*>(path.utf8_str()));
            return 1;
        }
        if (store.GetCurrentUser().GetID() != windowUser) {
            std::fprintf(stderr, "the store added a user of its own: the window would find a decision maker "
                                 "without ratings\n");
            status = 1;
        }
        OwnedAlternatives ordinary;
        OwnedAlternatives reference;
        store.LoadAlternatives(&ordinary, &reference);
        const int pages = 10;
        size_t positions = 0;
        const Clock::time_point start = Clock::now();
        // Loads the ratings with ids 1 to 10. Each must hold one position per alternative, which
        // is checked after the loop.
        for (int ruler = 1; ruler <= pages; ++ruler) {
            std::unique_ptr<PositionArray> values = store.LoadRatingValues(ruler, &ordinary);
            if (values) {
                positions += values->size();
                // Each Position in the array is deleted here, before unique_ptr frees the array
                // itself.
                for (Position* position : *values)
                    delete position;
            }
        }
        const double pageLoad = Seconds(start);
        std::printf("rating page load:   %8.2f ms per rating (%d ratings, %zu positions)\n", pageLoad * 1000.0 / pages,
                    pages, positions);
        // Expects pages x kAlternatives positions, e.g. 10 x 1,000 = 10,000. A shortfall,
        // including one from a rating that failed to load, gives status 1.
        if (positions != static_cast<size_t>(pages) * static_cast<size_t>(kAlternatives))
            status = 1;
    }
    // A file named as the fifth argument is left in place.
    if (!keep)
        wxRemoveFile(path);
    return status;
}
