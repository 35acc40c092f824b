// Times the main window on a big model: the real frame started in-process on
// the display it is given (run it under xvfb-run -a), driven through the
// handlers that a user's clicks reach, each step waited on until the window
// is idle again. Beside each figure it prints the floor the step cannot go
// below (SQLite's own read of what the step reads, or the library's own
// solve), the ratio, the step's longest stretch without a turn of the event
// loop ("stretch", from its start until the window is idle), the longest time
// without either a turn or a paint ("frozen"), the peak memory above the
// opened model and the memory in use afterwards.
//
// Memory: "above open" is the peak resident size during the step less the
// resident size just after this round's open (for the open itself, less the
// size before it): what the step holds beyond the opened model. Both are
// taken once the allocator has handed back what it held free, so that every
// round counts from the memory really in use. "x raw" divides it by the raw
// values: every stored rating and weighting value (rows of RulerValues and
// WeightRulerValues) at 8 bytes, as a plain array of doubles would hold them.
//
// The f4 step adds an alternative as users do: F4, its name typed into the
// tree's label editor, and Return; it is deleted again untimed, so that the
// save and later rounds see the model as given.
//
// The expand step opens the Alternatives group for the first time as users
// do, with the Right key on it; the tree is loaded afresh after, untimed, so
// that F4 meets the group folded as it would.
//
// The type step types the name of the last alternative into the open
// Alternatives group, 30 ms a key, with its first alternative selected; the
// tree is loaded afresh after, untimed, as after the expand step.
//
// The close step closes with a rating page open, as users do: one is opened
// first when the page step has not left one.
//
// With --rounds=N each figure is printed as min/median/max over the rounds,
// and the seconds also as the first round's, the cold one users meet after
// opening a model; the floor is the best seen, the ratio that of the median time, and "x raw"
// that of the worst round.
//
//   gui_bench [--rounds=N] [--steps=open,page,solve,report,expand,type,f4,save,close]
//             (alternatives leaves decision-makers | model file)
//   gui_bench [--rounds=N] --import[=1000,10000,30000,100000]
//   gui_bench [--rounds=N] --paste[=300,1200,5000]
//   gui_bench [--rounds=N] --open[=300,1200,5000]
//   gui_bench [--rounds=N] --delete[=300,1200,5000]
//   gui_bench [--rounds=N] --undo-delete[=300,1200,5000]
//
// Sizes build the model with solver_bench (found beside this program); a
// model file is copied first, so that saving never touches the original.
//
// With --import, File > Import reads an export of each count of alternatives
// and one rating of them all (import_bench's file) into a new model, through
// the import dialog and its warning; the floor is the same read without the
// window, into a model of its own, in the same run.
//
// With --paste, a new model gets a criterion holding each count of rated
// criteria (their ratings place a few alternatives); it is copied with
// Edit > Copy and pasted onto the root with Edit > Paste, which makes a
// "Copy of" each. The floor is an import of the same items without the
// window, into a model of its own.
//
// With --open, a model file holding the same items as the paste's source is
// opened as a file given to the program; the floor is the open's, as above.
//
// With --delete, a new model gets the paste's source criterion; a click
// selects it in the tree, the Delete key goes to the tree and the question is
// answered Yes. Timed until the tree no longer shows it; the floor is
// SQLite's own delete of the same rows, in one transaction, on a copy of the
// working file.
//
// With --undo-delete, that criterion is deleted the same way, untimed, and
// Ctrl+Z is timed until the tree shows it again with everything below it;
// the floor is SQLite's own insert of the rows the delete took, with one
// prepared statement per table, in one transaction, on a copy of the
// working file.
#include "app/Application.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/WinImportModel.h"
#include "ImportBenchFile.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"
#include "solve/SolverBridge.h"
#include "solve/gui/WinExportRatings.h"
#include "solve/gui/WinReports.h"
#include "solve/gui/WinSolutionOutput.h"
#include "views/commands/ItemCommands.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/tree/TreeNodeData.h"
#include "views/commands/OutputSink.h"

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <glib.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(Application);

namespace {

using Clock = std::chrono::steady_clock;
namespace ids = CommandIds;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long StatusKB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

long ResidentKB() {
    return StatusKB("VmRSS");
}

// Starts a new peak of the resident size (Linux: "5" resets VmHWM), from
// the memory really held: the allocator keeps what earlier steps freed,
// which would hide any step's peak below the first round's.
void ResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

long PeakKB() {
    return StatusKB("VmHWM");
}

// ---- the event loop's pulse ----

// A GLib timeout at the default priority on the main context, which every
// loop of the program turns: the toolkit's main loop, a dialog's, a yield's
// (a progress dialog's updates included). Its call only reads the clock: it
// sends no event and wakes no idle handling, so the program does nothing
// more for it. The longest gap between two calls is the longest stretch the
// loop did not turn (one interval more at most); inside one synchronous call
// it never comes, whatever that call paints. Paints (seen by the event
// counter below) beside the calls give the longest time a user saw a frozen
// window.
class LoopProbe {
public:
    static constexpr guint kIntervalMs = 5;
    LoopProbe() : source_(g_timeout_add_full(G_PRIORITY_DEFAULT, kIntervalMs, &LoopProbe::Tick, this, nullptr)) {}
    ~LoopProbe() { g_source_remove(source_); }
    LoopProbe(const LoopProbe&) = delete;
    LoopProbe& operator=(const LoopProbe&) = delete;

    void Painted() { Beat(Clock::now()); }
    void Restart() {
        last_ = lastBeat_ = Clock::now();
        longest_ = longestUnshown_ = 0.0;
    }
    /// The longest stretch without a turn of the event loop.
    double Longest() const { return std::max(longest_, Seconds(Clock::now() - last_)); }
    /// The longest time with neither a turn of the loop nor a paint.
    double LongestUnshown() const { return std::max(longestUnshown_, Seconds(Clock::now() - lastBeat_)); }

private:
    static gboolean Tick(gpointer data) {
        auto* probe = static_cast<LoopProbe*>(data);
        const Clock::time_point now = Clock::now();
        probe->longest_ = std::max(probe->longest_, Seconds(now - probe->last_));
        probe->last_ = now;
        probe->Beat(now);
        return G_SOURCE_CONTINUE;
    }
    static double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }
    void Beat(Clock::time_point now) {
        longestUnshown_ = std::max(longestUnshown_, Seconds(now - lastBeat_));
        lastBeat_ = now;
    }

    Clock::time_point last_ = Clock::now();
    Clock::time_point lastBeat_ = last_;
    double longest_ = 0.0;
    double longestUnshown_ = 0.0;
    guint source_;
};

LoopProbe* g_probe = nullptr;

// The bench's own folder: its HOME, settings, temporary folder and files.
wxString g_root;

// ---- waiting on the window ----

// Counts the events the window handles, other than the probe's ticks and
// the idle and update-UI rounds that any turn of the loop makes.
class EventCounter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_TIMER && type != wxEVT_IDLE && type != wxEVT_UPDATE_UI)
            ++count;
        if (type == wxEVT_PAINT && g_probe)
            g_probe->Painted();
        return Event_Skip;
    }
    unsigned long count = 0;
};

EventCounter* g_events = nullptr;

// Runs everything queued (the X server's answers, posted events, idle
// handlers, paints) until a round handles nothing more.
void Settle() {
    for (int round = 0; round < 1000; ++round) {
        if (Display* display = wxGetX11Display())
            XSync(display, False);
        const unsigned long before = g_events->count;
        wxTheApp->Yield(true);
        const bool moreIdle = wxTheApp->ProcessIdle();
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown() && !window->IsBeingDeleted())
                window->Update();
        if (g_events->count == before && !moreIdle && !wxTheApp->HasPendingEvents())
            return;
    }
    std::fprintf(stderr, "the window never settled\n");
}

bool PumpUntil(const std::function<bool()>& done, double seconds = 600.0) {
    const Clock::time_point start = Clock::now();
    while (Since(start) < seconds) {
        if (done())
            return true;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
    return done();
}

// ---- answering the dialogs ----

// Dialogs are answered in turn; one without an answer is cancelled and
// counted, since a bench step that asks something unexpected is broken.
class Answers : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog*)>;
    Answers() { Register(); }
    ~Answers() override { Unregister(); }
    void Then(Answer answer) { answers_.push_back(std::move(answer)); }
    void Then(int code) {
        answers_.push_back([code](wxDialog*) { return code; });
    }
    int unexpected = 0;

protected:
    int Enter(wxDialog* dialog) override {
        if (answers_.empty()) {
            ++unexpected;
            const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
            std::fprintf(stderr, "unexpected dialog \"%s\": %s\n",
                         static_cast<const char*>(dialog->GetTitle().utf8_str()),
                         box ? static_cast<const char*>(box->GetMessage().utf8_str()) : "");
            return wxID_CANCEL;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    std::deque<Answer> answers_;
};

Answers* g_answers = nullptr;

void CountAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "wx assert %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}

MainFrame* Frame() {
    return wxGetApp().GetMainFrame();
}

bool Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(Frame());
    return Frame()->GetEventHandler()->ProcessEvent(event);
}

void PressButton(wxWindow* dialog, int id) {
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(press);
}

// ---- SQLite's own reads: the floors ----

// Steps through every row of each statement on a connection of its own, as
// the cheapest reader of the same rows would; the best of three runs.
double TimeReadsOnce(const wxString& path, const std::vector<std::string>& statements) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 0.0;
    }
    const Clock::time_point start = Clock::now();
    volatile double sink = 0.0;
    for (const std::string& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    sink = sink + static_cast<double>(sqlite3_column_bytes(statement, c));
                else
                    sink = sink + sqlite3_column_double(statement, c);
            }
        }
        sqlite3_finalize(statement);
    }
    const double seconds = Since(start);
    sqlite3_close(db);
    return seconds;
}

double TimeReads(const wxString& path, const std::vector<std::string>& statements) {
    double best = TimeReadsOnce(path, statements);
    for (int run = 1; run < 3; ++run)
        best = std::min(best, TimeReadsOnce(path, statements));
    return best;
}

// A plain copy of the file to a new one, as the open makes its working copy
// and a save copies the working file back.
double TimeCopy(const wxString& from) {
    const wxString copy = wxFileName::CreateTempFileName(wxS("guibench-copy"));
    const Clock::time_point start = Clock::now();
    wxCopyFile(from, copy, true);
    const double seconds = Since(start);
    wxRemoveFile(copy);
    return seconds;
}

// A plain copy, then SQLite's quick check of the copy, as a save checks
// what it is about to put in place; the best of three.
double TimeCopyAndCheckOnce(const wxString& from) {
    const wxString copy = wxFileName::CreateTempFileName(wxS("guibench-check"));
    const Clock::time_point start = Clock::now();
    wxCopyFile(from, copy, true);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(copy.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    const double seconds = Since(start);
    wxRemoveFile(copy);
    return ok ? seconds : -1.0;
}

double TimeCopyAndCheck(const wxString& from) {
    double best = TimeCopyAndCheckOnce(from);
    for (int run = 1; run < 3; ++run)
        best = std::min(best, TimeCopyAndCheckOnce(from));
    return best;
}

std::string UnreadableValues(const char* rulers, const char* ruler, const char* values) {
    return std::string("SELECT ID FROM ") + rulers + " WHERE ID IN (SELECT " + ruler + " FROM " + values +
           " WHERE Val IS NULL OR NOT (Val BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308))";
}

// The values of every rating and weighting: what the report and its export hold.
const std::vector<std::string> kAllValues = {"SELECT RulerID, AlternativeID, Val FROM RulerValues",
                                             "SELECT WeightRulerID, CriterionID, Val FROM WeightRulerValues",
                                             "SELECT * FROM Ruler", "SELECT * FROM WeightRuler"};

long CountRows(const wxString& path, const char* table) {
    sqlite3* db = nullptr;
    long count = -1;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = static_cast<long>(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// The working copy the open works on, the items, and the open's look for
// values that cannot be read, which passes over every value.
const char* const kOpenFloorName = "copying the file; SQLite: items, value check";

double TimeOpenFloor(const wxString& path, const wxString& working) {
    return TimeCopy(path) +
           TimeReads(working, {"SELECT * FROM Alternative ORDER BY ID", "SELECT * FROM DecisionMaker",
                               "SELECT * FROM Criterion", "SELECT * FROM Ruler", "SELECT * FROM WeightRuler",
                               "SELECT * FROM DMRuler", UnreadableValues("Ruler", "RulerID", "RulerValues"),
                               UnreadableValues("WeightRuler", "WeightRulerID", "WeightRulerValues"),
                               UnreadableValues("DMRuler", "DMRulerID", "DMRulerValues")});
}

// ---- the figures ----

struct Figure {
    std::string step;
    std::string floorName;
    double seconds = 0.0;
    double floor = -1.0;  // none below zero
    double stretch = 0.0; // the longest stretch without a turn of the event loop
    double frozen = 0.0;
    long residentKB = 0;
    long peakKB = 0;
    long aboveKB = 0; // the peak above the opened model
    bool ok = true;
};

class Timing {
public:
    explicit Timing(std::vector<Figure>* out, const char* step) : out_(out) {
        figure_.step = step;
        Settle();
        ResetPeak();
        g_probe->Restart();
        start_ = Clock::now();
    }
    /// The step has shown its result: stop the clock after the window settles.
    Figure& Done(bool ok) {
        Settle();
        figure_.seconds = Since(start_);
        figure_.stretch = g_probe->Longest();
        figure_.frozen = g_probe->LongestUnshown();
        figure_.residentKB = ResidentKB();
        figure_.peakKB = PeakKB();
        figure_.ok = ok;
        out_->push_back(figure_);
        return out_->back();
    }

private:
    std::vector<Figure>* out_;
    Figure figure_;
    Clock::time_point start_;
};

// ---- the steps ----

struct Plan {
    std::set<std::string> steps{"open", "page", "solve", "report", "expand", "type", "f4", "save", "close"};
    bool Has(const char* step) const { return steps.count(step) != 0; }
};

Measurement* FirstRating(Criterion* criterion) {
    if (!criterion)
        return nullptr;
    for (size_t i = 0; i < criterion->GetMeasurementCount(); ++i)
        if (Measurement* m = criterion->GetMeasurement(i); m && m->GetMeasurementKind() == MeasurementRating)
            return m;
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (Measurement* m = FirstRating(criterion->GetChild(i)))
            return m;
    return nullptr;
}

// Opens the page of the first rating as a double click on its tree node
// does; answers whether one more page is open.
bool OpenRatingPage(MainFrame* frame, Measurement* rating) {
    KZTreeCtrl* tree = frame->GetTree();
    const wxTreeItemId node = rating ? wxTreeItemId(rating->GetTreeItemId()) : wxTreeItemId();
    const int pagesBefore = frame->GetContentPageCount();
    if (!node.IsOk())
        return false;
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, node);
    tree->GetEventHandler()->ProcessEvent(activate);
    return frame->GetContentPageCount() == pagesBefore + 1;
}

bool ClickNode(KZTreeCtrl* tree, const wxTreeItemId& node);

// Types a line of lower-case letters, digits and blanks, and Return, as a
// keyboard does: each key through the X server at once, handled by the
// program as its loop comes round to it. The toolkit's simulator holds the
// loop some 45 ms a key, which is no time of the program's. Its XTest call
// is the one the toolkit itself is linked with.
bool TypeLine(const std::string& text) {
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    static const auto fakeKey = reinterpret_cast<FakeKey>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    Display* display = wxGetX11Display();
    if (!fakeKey || !display)
        return false;
    auto press = [&](KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        return code != 0 && fakeKey(display, code, True, CurrentTime) && fakeKey(display, code, False, CurrentTime);
    };
    for (const char c : text) {
        // Their key symbols are their Latin-1 codes.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        if (!plain || !press(static_cast<KeySym>(c)))
            return false;
    }
    const bool pressed = press(XK_Return);
    XFlush(display);
    return pressed;
}

// One key pressed and let go through the X server, as TypeLine's are.
bool PressKey(KeySym symbol) {
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    static const auto fakeKey = reinterpret_cast<FakeKey>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    Display* display = wxGetX11Display();
    if (!fakeKey || !display)
        return false;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    const bool pressed =
        code != 0 && fakeKey(display, code, True, CurrentTime) && fakeKey(display, code, False, CurrentTime);
    XFlush(display);
    return pressed;
}

// The toolkit cannot lay a node out without measuring its label: every
// alternative's label measured once in the tree's font, the best of three.
double TimeLabelMeasuring(KZTreeCtrl* tree, const AlternativeArray& alternatives) {
    wxClientDC dc(tree);
    dc.SetFont(tree->GetFont());
    double best = -1.0;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        wxCoord width = 0;
        wxCoord height = 0;
        for (Alternative* alternative : alternatives)
            dc.GetTextExtent(alternative->GetDisplayName(), &width, &height);
        const double seconds = Since(start);
        best = best < 0.0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The Alternatives group, folded since the open, selected by a click
// (untimed) and opened with the Right key sent to the tree. Timed until the
// group shows every alternative and the window is idle.
bool ExpandAlternativesStep(MainFrame* frame, std::vector<Figure>& figures) {
    KZTreeCtrl* tree = frame->GetTree();
    Model* model = frame->GetModel();
    const wxTreeItemId group = tree->GetAlternativesNode();
    const size_t count = model->GetAlternatives()->GetCount();
    if (!ClickNode(tree, group) || tree->IsExpanded(group)) {
        std::fprintf(stderr, "the folded Alternatives group could not be selected in the tree\n");
        return false;
    }
    Figure* figure = nullptr;
    {
        Timing timing(&figures, "expand alternatives");
        const bool pressed = PressKey(XK_Right);
        const bool shown = pressed && PumpUntil([&] {
                               return tree->IsExpanded(tree->GetAlternativesNode()) &&
                                      tree->GetChildrenCount(tree->GetAlternativesNode(), false) == count;
                           });
        figure = &timing.Done(shown);
    }
    figure->floorName = "measuring every label";
    figure->floor = TimeLabelMeasuring(tree, *model->GetAlternatives());
    if (!figure->ok)
        std::fprintf(stderr, "the Right key did not show the Alternatives group\n");
    // Folded and never shown again, as the open left it, for F4.
    const bool ok = figure->ok;
    tree->LoadModel(model, &frame->GetController());
    Settle();
    return ok;
}

// The Alternatives group opened, untimed, and its first alternative
// selected, as Right leaves it; the name of the last alternative is typed
// into the tree, a key each 30 ms as the X server times them: they are sent
// at once through a connection of the bench's own, which the server holds
// between keys, so that a program busy with one key does not put off the
// next as a simulator waiting on it would. Timed from the first key until
// that alternative is selected, every key has been typed and the window is
// idle; a typist at that pace is the floor.
bool TypeNameStep(MainFrame* frame, std::vector<Figure>& figures) {
    constexpr unsigned long kKeyMs = 30;
    KZTreeCtrl* tree = frame->GetTree();
    Model* model = frame->GetModel();
    const wxTreeItemId group = tree->GetAlternativesNode();
    const size_t count = tree->GetChildrenCount(group, false);
    bool opened = count > 0 && ClickNode(tree, group);
    if (opened && !tree->IsExpanded(group))
        opened = PressKey(XK_Right) &&
                 PumpUntil([&] { return tree->IsExpanded(group) && tree->GetSelection() == tree->ChildAt(group, 0); });
    if (opened && tree->GetSelection() != tree->ChildAt(group, 0))
        opened = ClickNode(tree, tree->ChildAt(group, 0));
    const wxTreeItemId last = opened ? tree->ChildAt(group, count - 1) : wxTreeItemId();
    const std::string name = last.IsOk() ? std::string(tree->GetItemText(last).Lower().utf8_str()) : std::string();
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    });
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    static const auto fakeKey = reinterpret_cast<FakeKey>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    const std::unique_ptr<Display, int (*)(Display*)> keyboard(XOpenDisplay(nullptr), &XCloseDisplay);
    if (!plain || !fakeKey || !keyboard) {
        std::fprintf(stderr, "the name of the last alternative in the open group could not be typed\n");
        return false;
    }
    Settle();
    const double typing = static_cast<double>((name.size() - 1) * kKeyMs) / 1000.0;
    Figure* figure = nullptr;
    {
        Timing timing(&figures, "type a name into the alternatives");
        const Clock::time_point start = Clock::now();
        bool typed = true;
        for (size_t i = 0; i < name.size() && typed; ++i) {
            // Their key symbols are their Latin-1 codes.
            const KeyCode code = XKeysymToKeycode(keyboard.get(), static_cast<KeySym>(name[i]));
            typed = code != 0 && fakeKey(keyboard.get(), code, True, i == 0 ? 0 : kKeyMs) &&
                    fakeKey(keyboard.get(), code, False, 0);
        }
        XFlush(keyboard.get());
        typed = typed && PumpUntil([&] { return Since(start) > typing && tree->GetSelection() == last; });
        XSync(keyboard.get(), False);
        figure = &timing.Done(typed && tree->GetSelection() == last);
    }
    figure->floorName = "typing at 30 ms a key";
    figure->floor = typing;
    if (!figure->ok)
        std::fprintf(stderr, "typing \"%s\" did not select that alternative\n", name.c_str());
    // Folded and never shown again, as the open left it, for F4.
    const bool ok = figure->ok;
    tree->LoadModel(model, &frame->GetController());
    Settle();
    return ok;
}

// The alternatives made with F4 in this run, each under a name of its own.
int g_newAlternatives = 0;

// Whether the file holds the alternative under that name.
bool FileHoldsAlternative(const wxString& path, int id, const wxString& name) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    bool holds = false;
    if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT Name FROM Alternative WHERE ID = ?", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_int(statement, 1, id) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        holds = text && wxString::FromUTF8(text) == name;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return holds;
}

// F4 as its key reaches the frame, the name typed into the label editor the
// tree opens for the new alternative, and Return. A click on the
// Alternatives group first, untimed, puts the keyboard in the tree as a user
// leaves it. Timed until the editor has gone, the model and the tree hold the
// alternative under its name and the window is idle; its row in the working
// file is looked at after.
bool NewAlternativeStep(MainFrame* frame, std::vector<Figure>& figures) {
    KZTreeCtrl* tree = frame->GetTree();
    Model* model = frame->GetModel();
    if (!ClickNode(tree, tree->GetAlternativesNode())) {
        std::fprintf(stderr, "the Alternatives group could not be selected in the tree\n");
        return false;
    }
    const wxString name = wxString::Format(wxS("bench alternative %d"), ++g_newAlternatives);
    const size_t before = model->GetAlternativeCount();
    Timing timing(&figures, "F4 alternative");
    Command(ids::ModelNewAlternative);
    ModelItem* item = nullptr;
    const bool editing = PumpUntil([&] {
        const wxTextCtrl* editor = tree->GetEditControl();
        return editor && wxWindow::FindFocus() == editor;
    });
    bool typed = false;
    if (editing) {
        const wxTreeItemId node = tree->GetSelection();
        TreeNodeData* data = node.IsOk() ? tree->GetNodeData(node) : nullptr;
        item = data ? data->GetItem() : nullptr;
        typed = TypeLine(std::string(name.utf8_str()));
    }
    // The rename may put the node in another place: it is asked of the item.
    const bool named =
        item && typed && PumpUntil([&] {
            const wxTreeItemId node(item->GetTreeItemId());
            return !tree->GetEditControl() && item->GetName() == name && node.IsOk() && tree->GetItemText(node) == name;
        });
    Figure& figure = timing.Done(named && model->GetAlternativeCount() == before + 1);
    figure.ok = figure.ok && FileHoldsAlternative(frame->GetModelFile().GetWorkingPath(), item->GetID(), name);
    if (!figure.ok)
        std::fprintf(stderr, "F4 did not leave \"%s\" in the model, the tree and the file\n",
                     static_cast<const char*>(name.utf8_str()));
    // Taken out again, untimed, so that the save and every later round see
    // the model as it was given.
    if (item && !frame->GetController().GetCommands().DeleteItem(item, false)) {
        std::fprintf(stderr, "the new alternative could not be deleted again\n");
        figure.ok = false;
    }
    Settle();
    return figure.ok;
}

bool Round(const wxString& path, const Plan& plan, std::vector<Figure>& figures) {
    MainFrame* frame = Frame();
    bool ok = true;
    Settle();
    malloc_trim(0);
    const long beforeOpenKB = ResidentKB();
    long openedKB = 0;
    {
        Timing timing(&figures, "open");
        const bool opened = frame->OpenModelFile(path);
        Figure& figure = timing.Done(opened && frame->GetModel() && frame->GetTree()->GetCount() > 1);
        figure.floorName = kOpenFloorName;
        figure.floor = TimeOpenFloor(path, frame->GetModelFile().GetWorkingPath());
        figure.aboveKB = figure.peakKB - beforeOpenKB;
        malloc_trim(0);
        openedKB = ResidentKB();
        if (!figure.ok)
            return false;
    }
    Model* model = frame->GetModel();
    const wxString working = frame->GetModelFile().GetWorkingPath();

    Measurement* rating = FirstRating(model->GetRootCriterion());
    if (plan.Has("page")) {
        Timing timing(&figures, "open rating page");
        const bool opened = OpenRatingPage(frame, rating);
        Figure& figure = timing.Done(opened);
        figure.floorName = "SQLite: its values";
        if (rating)
            figure.floor = TimeReads(working, {"SELECT AlternativeID, Val FROM RulerValues WHERE RulerID = " +
                                               std::to_string(rating->GetID())});
        ok = figure.ok && ok;
    }

    if (plan.Has("solve")) {
        Clock::time_point start;
        double shown = 0.0;
        double shownStretch = 0.0;
        double shownFrozen = 0.0;
        long shownKB = 0;
        long shownPeakKB = 0;
        bool solved = false;
        Clock::time_point closeStart;
        g_answers->Then([&](wxDialog* dialog) {
            auto* window = dynamic_cast<WinSolutionOutput*>(dialog);
            dialog->CallAfter([&, dialog, window] {
                // The run happens as the window is initialised, before its
                // first paint: wait for its result, then for the paint.
                PumpUntil([&] { return window && window->GetResultCode() != 0; });
                Settle();
                shown = Since(start);
                shownStretch = g_probe->Longest();
                shownFrozen = g_probe->LongestUnshown();
                shownKB = ResidentKB();
                shownPeakKB = PeakKB();
                solved = window && window->GetResultCode() == WinSolutionOutput::ResultSolved &&
                         window->GetGrid()->GetNumberRows() > 0;
                ResetPeak();
                g_probe->Restart();
                closeStart = Clock::now();
                PressButton(dialog, WinSolutionOutput::ID_CLOSE);
            });
            return wxID_NONE; // shown for real
        });
        Settle();
        ResetPeak();
        g_probe->Restart();
        start = Clock::now();
        Command(ids::ModelSolveAll);
        Settle();
        Figure solve;
        solve.step = "solve all";
        solve.seconds = shown;
        solve.stretch = shownStretch;
        solve.frozen = shownFrozen;
        solve.residentKB = shownKB;
        solve.peakKB = shownPeakKB;
        solve.ok = solved;
        Figure close;
        close.step = "close solution";
        close.seconds = Since(closeStart);
        close.stretch = g_probe->Longest();
        close.frozen = g_probe->LongestUnshown();
        close.residentKB = ResidentKB();
        close.peakKB = PeakKB();
        close.ok = solved;

        // The library alone on the same model: weights, then the solve.
        SolverBridge& bridge = frame->GetSolverBridge();
        ModelItemFilter& filter = bridge.GetFilter();
        filter.SetModel(model);
        filter.SelectAllAlternatives();
        filter.SelectAllDecisionMakers();
        SolutionText container;
        wxArrayString lines;
        // The best of three runs, as for the reads.
        bool libraryOk = true;
        for (int run = 0; run < 3; ++run) {
            const Clock::time_point library = Clock::now();
            libraryOk =
                bridge.GenerateWeights(&container, lines) && bridge.Solve(&container, lines, nullptr) && libraryOk;
            solve.floor = run == 0 ? Since(library) : std::min(solve.floor, Since(library));
        }
        solve.floorName = "library: weights + solve";
        solve.ok = solve.ok && libraryOk;
        figures.push_back(solve);
        figures.push_back(close);
        ok = solve.ok && ok;
    }

    if (plan.Has("report")) {
        Clock::time_point start;
        Figure report;
        report.step = "show ratings";
        Figure csv;
        csv.step = "csv export";
        Figure close;
        close.step = "close report";
        g_answers->Then([&](wxDialog* dialog) {
            auto* window = dynamic_cast<WinReports*>(dialog);
            dialog->CallAfter([&, dialog, window] {
                Settle();
                report.seconds = Since(start);
                report.stretch = g_probe->Longest();
                report.frozen = g_probe->LongestUnshown();
                report.residentKB = ResidentKB();
                report.peakKB = PeakKB();
                report.ok = window && window->GetRatingsGrid() && window->GetRatingsGrid()->GetNumberRows() > 0;

                // Export as a user does it: the dialog shows, its own
                // proposal is taken with OK once it is drawn, and the report
                // is painted again after it closes.
                wxString written;
                g_answers->Then([&written](wxDialog* exportDialog) {
                    auto* chooser = dynamic_cast<WinExportRatings*>(exportDialog);
                    if (!chooser)
                        return int(wxID_CANCEL);
                    chooser->CallAfter([&written, chooser] {
                        Settle();
                        written = chooser->GetFileName();
                        PressButton(chooser, wxID_OK);
                    });
                    return int(wxID_NONE);
                });
                Settle();
                ResetPeak();
                g_probe->Restart();
                const Clock::time_point exportStart = Clock::now();
                PressButton(dialog, WinReports::ID_EXPORT);
                Settle();
                csv.seconds = Since(exportStart);
                csv.stretch = g_probe->Longest();
                csv.frozen = g_probe->LongestUnshown();
                csv.residentKB = ResidentKB();
                csv.peakKB = PeakKB();
                csv.ok = !written.empty() && wxFileExists(written) && wxFileName::GetSize(written) > 0;

                ResetPeak();
                g_probe->Restart();
                start = Clock::now();
                PressButton(dialog, WinReports::ID_CLOSE);
            });
            return wxID_NONE;
        });
        Settle();
        ResetPeak();
        g_probe->Restart();
        start = Clock::now();
        Command(ids::ModelShowRatings);
        Settle();
        close.seconds = Since(start);
        close.stretch = g_probe->Longest();
        close.frozen = g_probe->LongestUnshown();
        close.residentKB = ResidentKB();
        close.peakKB = PeakKB();
        close.ok = report.ok;
        report.floorName = csv.floorName = "SQLite: every value";
        report.floor = csv.floor = TimeReads(working, kAllValues);
        figures.push_back(report);
        figures.push_back(csv);
        figures.push_back(close);
        ok = report.ok && ok;
    }

    if (plan.Has("expand"))
        ok = ExpandAlternativesStep(frame, figures) && ok;

    if (plan.Has("type"))
        ok = TypeNameStep(frame, figures) && ok;

    if (plan.Has("f4"))
        ok = NewAlternativeStep(frame, figures) && ok;

    if (plan.Has("save")) {
        Timing timing(&figures, "save");
        const bool saved = Command(ids::FileSaveModel);
        Figure& figure = timing.Done(saved);
        // Saving copies the working file over the user's and reads the copy
        // whole before it takes the user's file's place: a plain copy and
        // SQLite's own quick check of it are the floor.
        figure.floor = TimeCopyAndCheck(working);
        figure.floorName = "copying the file; SQLite: quick_check of the copy";
    }

    // Users close with a page open, and its ruler is what the close has to
    // take apart: the page step's page, or one opened here, untimed.
    bool pageOpen = frame->GetContentPageCount() > 0;
    if (plan.Has("close") && !pageOpen) {
        pageOpen = OpenRatingPage(frame, rating);
        Settle();
    }
    {
        // Nothing should be left unsaved; if it is, the question is answered No.
        if (frame->GetModel() && frame->GetModel()->IsModified())
            g_answers->Then(wxID_NO);
        // Without the close step the model still closes, for the next round.
        std::vector<Figure> untimed;
        Timing timing(plan.Has("close") ? &figures : &untimed, "close with page");
        Command(ids::FileClose);
        const bool closed = frame->GetModel() == nullptr;
        timing.Done(closed && pageOpen && frame->GetContentPageCount() == 0);
        ok = closed && ok;
    }
    for (Figure& figure : figures)
        if (figure.step != "open")
            figure.aboveKB = figure.peakKB - openedKB;
    return ok;
}

// ---- the import ----

class QuietSink : public OutputSink {
public:
    void AddLogLine(const wxString&) override {}
    void ReportModelError() override { ++errors; }
    int errors = 0;
};

// A read without a window: a model of its own, the item commands with nobody
// to tell; the best of three runs. The read answers whether it went in whole.
double TimeHeadlessRead(const wxString& name, const std::function<bool(Model&, ModelXMLDocument&)>& read) {
    double best = -1.0;
    for (int run = 0; run < 3; ++run) {
        const wxString modelPath = g_root + wxS("/tmp/") + name + wxS(".orvex");
        if (wxFileExists(modelPath))
            wxRemoveFile(modelPath);
        Model model;
        if (model.Open(modelPath) != ModelErrorNone)
            return -1.0;
        QuietSink sink;
        ItemCommands commands;
        commands.SetModel(&model);
        commands.SetOutputSink(&sink);
        ModelXMLDocument document(&model, &commands, nullptr);
        // From the memory really in use, as the window's step starts.
        malloc_trim(0);
        const Clock::time_point start = Clock::now();
        const bool whole = read(model, document);
        const double seconds = Since(start);
        commands.SetModel(nullptr);
        model.Close();
        wxRemoveFile(modelPath);
        if (!whole || sink.errors)
            return -1.0;
        best = best < 0.0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The import's read without the window.
double TimeHeadlessImport(const wxString& xmlPath, int count) {
    return TimeHeadlessRead(wxS("HeadlessImport"), [&](Model& model, ModelXMLDocument& document) {
        return document.Read(xmlPath) == ImportSucceeded && model.GetAlternativeCount() == static_cast<size_t>(count);
    });
}

// File > New, then File > Import of the file through the dialog, whose
// button is pressed once it shows, and its warning, answered Yes.
bool ImportRound(const std::vector<int>& counts, std::vector<Figure>& figures) {
    bool ok = true;
    const wxString xmlPath = g_root + wxS("/Import.orvexexp");
    SetImportFileChooser([xmlPath](wxWindow*, wxString& chosen) {
        chosen = xmlPath;
        return true;
    });
    for (const int count : counts) {
        {
            wxFFile file(xmlPath, wxS("wb"));
            if (!file.IsOpened() || !file.Write(ImportBenchText(count), wxConvUTF8))
                return false;
        }
        if (Frame()->GetModel() && Frame()->GetModel()->IsModified())
            g_answers->Then(wxID_NO);
        Command(ids::FileNewModel);
        Settle();
        Model* model = Frame()->GetModel();
        if (!model)
            return false;
        const long openedKB = ResidentKB();
        g_answers->Then([](wxDialog* dialog) {
            dialog->CallAfter([dialog] { PressButton(dialog, WinImportModel::ID_IMPORT_FILE); });
            return wxID_NONE; // shown for real
        });
        g_answers->Then(wxID_YES);
        const std::string step = "import " + std::to_string(count);
        Timing timing(&figures, step.c_str());
        Command(ids::FileImport);
        model = Frame()->GetModel();
        Figure& figure = timing.Done(model && model->GetAlternativeCount() == static_cast<size_t>(count));
        figure.aboveKB = figure.peakKB - openedKB;
        figure.floorName = "the same import without the window";
        figure.floor = TimeHeadlessImport(xmlPath, count);
        figure.ok = figure.ok && figure.floor >= 0.0;
        ok = figure.ok && ok;
    }
    SetImportFileChooser(nullptr);
    wxRemoveFile(xmlPath);
    return ok;
}

// ---- the paste ----

constexpr int kPasteAlternatives = 10;

// A few alternatives and, under the root, "Source" with count rated
// criteria; every other one prefers lower values, as criteria of a real
// model differ.
wxString PasteBenchText(int count) {
    wxString text;
    text.reserve(static_cast<size_t>(count) * (260 + 50 * kPasteAlternatives));
    text << wxS("<Model Name=\"Bench\" VLM_XML_Version=\"2.0\">\n");
    for (int i = 0; i < kPasteAlternatives; ++i)
        text << wxString::Format(wxS("  <Alternative Name=\"Alt%02d\" Type=\"0\"><Comment/></Alternative>\n"), i);
    text << wxS("  <Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>\n")
         << wxS("    <Criterion Name=\"Source\" IsPreferenceIncreasing=\"1\"><Comment/>\n");
    for (int c = 0; c < count; ++c) {
        text << wxString::Format(wxS("      <Criterion Name=\"Leaf %05d\" IsPreferenceIncreasing=\"%d\"><Comment/>\n"),
                                 c, c % 2)
             << wxS("        <Measurement Name=\"Rating\" Type=\"0\" DecisionMaker=\"Default User\" "
                    "SubType=\"0\"><Comment/>\n");
        for (int i = 0; i < kPasteAlternatives; ++i)
            text << wxString::Format(wxS("          <RulerValue Name=\"Alt%02d\" Value=\"%d\"/>\n"), i,
                                     (c * 7 + i * 13) % 101);
        text << wxS("        </Measurement>\n      </Criterion>\n");
    }
    text << wxS("    </Criterion>\n  </Criterion>\n</Model>\n");
    return text;
}

// Whether the criterion holds count criteria of one rating each.
bool HoldsRated(Criterion* criterion, int count) {
    if (!criterion || criterion->GetChildCount() != static_cast<size_t>(count))
        return false;
    for (size_t i = 0; i < criterion->GetChildCount(); ++i)
        if (criterion->GetChild(i)->GetMeasurementCount() != 1)
            return false;
    return true;
}

// The pasted items read without the window.
double TimeHeadlessPasteItems(const wxString& text, int count) {
    return TimeHeadlessRead(wxS("HeadlessPaste"), [&](Model& model, ModelXMLDocument& document) {
        return document.FromString(text) && document.ReadModel() == ImportSucceeded &&
               HoldsRated(model.GetRootCriterion()->FindChildByName(wxS("Source")), count);
    });
}

// File > New, and the source criterion (text, holding count rated criteria) read in
// through the window's own item commands; null when that failed.
Criterion* NewModelWithSource(const wxString& text, int count, Model*& model, KZTreeCtrl*& tree) {
    if (Frame()->GetModel() && Frame()->GetModel()->IsModified())
        g_answers->Then(wxID_NO);
    Command(ids::FileNewModel);
    Settle();
    model = Frame()->GetModel();
    tree = Frame()->GetTree();
    if (!model || !tree)
        return nullptr;
    {
        ModelXMLDocument document(model, &Frame()->GetController().GetCommands(), nullptr);
        if (!document.FromString(text) || document.ReadModel() != ImportSucceeded) {
            std::fprintf(stderr, "the source criteria could not be read in\n");
            return nullptr;
        }
    }
    Settle();
    Criterion* source = model->GetRootCriterion()->FindChildByName(wxS("Source"));
    return HoldsRated(source, count) && source->GetTreeItemId().IsOk() ? source : nullptr;
}

// File > New; the source criterion read in through the window's own item
// commands, untimed; it is selected and copied with Edit > Copy, and Edit >
// Paste with the root selected is timed.
bool PasteRound(const std::vector<int>& counts, std::vector<Figure>& figures) {
    bool ok = true;
    for (const int count : counts) {
        Model* model = nullptr;
        KZTreeCtrl* tree = nullptr;
        const wxString text = PasteBenchText(count);
        Criterion* source = NewModelWithSource(text, count, model, tree);
        if (!source)
            return false;
        Criterion* root = model->GetRootCriterion();
        tree->SelectItem(source->GetTreeItemId());
        Command(ids::EditCopy);
        tree->SelectItem(root->GetTreeItemId());
        Settle();
        malloc_trim(0);
        const long openedKB = ResidentKB();
        const std::string step = "paste " + std::to_string(count);
        Timing timing(&figures, step.c_str());
        Command(ids::EditPaste);
        model = Frame()->GetModel();
        Criterion* pasted = model ? model->GetRootCriterion()->FindChildByName(wxS("Copy of Source")) : nullptr;
        Figure& figure = timing.Done(HoldsRated(pasted, count) && pasted->GetTreeItemId().IsOk());
        figure.aboveKB = figure.peakKB - openedKB;
        figure.floorName = "the same items imported without the window";
        figure.floor = TimeHeadlessPasteItems(text, count);
        figure.ok = figure.ok && figure.floor >= 0.0;
        ok = figure.ok && ok;
    }
    return ok;
}

// ---- the open of many rated criteria ----

// A model file holding the paste's items: "Source" with count rated
// criteria, read in without the window.
bool WriteRatedModel(const wxString& path, int count) {
    if (wxFileExists(path))
        wxRemoveFile(path);
    Model model;
    if (model.Open(path) != ModelErrorNone)
        return false;
    QuietSink sink;
    ItemCommands commands;
    commands.SetModel(&model);
    commands.SetOutputSink(&sink);
    bool written = false;
    {
        ModelXMLDocument document(&model, &commands, nullptr);
        written = document.FromString(PasteBenchText(count)) && document.ReadModel() == ImportSucceeded &&
                  HoldsRated(model.GetRootCriterion()->FindChildByName(wxS("Source")), count) && sink.errors == 0;
    }
    commands.SetModel(nullptr);
    model.Close();
    return written;
}

// Each file is written untimed, then opened as the program opens a file it
// is given; timed until the tree shows the model and the window is idle.
bool OpenRound(const std::vector<int>& counts, std::vector<Figure>& figures) {
    bool ok = true;
    MainFrame* frame = Frame();
    for (const int count : counts) {
        const wxString path = g_root + wxString::Format(wxS("/Rated%d.orvex"), count);
        if (!wxFileExists(path) && !WriteRatedModel(path, count)) {
            std::fprintf(stderr, "the model of %d rated criteria could not be written\n", count);
            return false;
        }
        if (frame->GetModel() && frame->GetModel()->IsModified())
            g_answers->Then(wxID_NO);
        // The previous model goes untimed.
        Command(ids::FileClose);
        Settle();
        malloc_trim(0);
        const long beforeKB = ResidentKB();
        const std::string step = "open " + std::to_string(count);
        Timing timing(&figures, step.c_str());
        const bool opened = frame->OpenModelFile(path);
        Model* model = frame->GetModel();
        Criterion* root = model ? model->GetRootCriterion() : nullptr;
        Criterion* source = root ? root->FindChildByName(wxS("Source")) : nullptr;
        Figure& figure = timing.Done(opened && source && source->GetTreeItemId().IsOk());
        figure.aboveKB = figure.peakKB - beforeKB;
        figure.floorName = kOpenFloorName;
        figure.floor = TimeOpenFloor(path, frame->GetModelFile().GetWorkingPath());
        ok = figure.ok && ok;
    }
    return ok;
}

// ---- the delete of many rated criteria ----

// SQLite deletes the criterion, its children, their rulers and values on a
// copy of the working file, in one transaction: what the delete has to do
// in the file, without the items, the record for Undo or the windows.
double TimeDeleteFloorOnce(const wxString& working, int criterionId) {
    const wxString copy = g_root + wxS("/tmp/DeleteFloor.orvex");
    if (!wxCopyFile(working, copy, true))
        return -1.0;
    sqlite3* db = nullptr;
    double seconds = -1.0;
    if (sqlite3_open_v2(copy.utf8_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const std::string id = std::to_string(criterionId);
        const std::string subtree = "(SELECT ID FROM Criterion WHERE ID = " + id + " OR ParentID = " + id + ")";
        const std::string sql = "BEGIN; DELETE FROM RulerValues WHERE RulerID IN (SELECT ID FROM Ruler WHERE "
                                "CriterionID IN " +
                                subtree + "); DELETE FROM Ruler WHERE CriterionID IN " + subtree +
                                "; DELETE FROM WeightRulerValues WHERE WeightRulerID IN (SELECT ID FROM WeightRuler "
                                "WHERE CriterionID IN " +
                                subtree + "); DELETE FROM WeightRuler WHERE CriterionID IN " + subtree +
                                "; DELETE FROM Criterion WHERE ID IN " + subtree + "; COMMIT;";
        const Clock::time_point start = Clock::now();
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            seconds = Since(start);
    }
    sqlite3_close(db);
    wxRemoveFile(copy);
    return seconds;
}

double TimeDeleteFloor(const wxString& working, int criterionId) {
    double best = -1.0;
    for (int run = 0; run < 3; ++run) {
        const double seconds = TimeDeleteFloorOnce(working, criterionId);
        if (seconds < 0.0)
            return -1.0;
        best = best < 0.0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// A real click on the node's label: the node is selected and the keyboard
// is in the tree, as a user leaves them.
bool ClickNode(KZTreeCtrl* tree, const wxTreeItemId& node) {
    tree->EnsureVisible(node);
    Settle();
    wxRect rect;
    if (!tree->GetBoundingRect(node, rect, true))
        return false;
    wxUIActionSimulator pointer;
    pointer.MouseMove(tree->ClientToScreen(wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2)));
    Settle();
    pointer.MouseClick();
    const wxWindow* focus = nullptr;
    return PumpUntil(
        [&] {
            focus = wxWindow::FindFocus();
            return tree->GetSelection() == node && focus == tree;
        },
        10.0);
}

// File > New; the source criterion read in through the window's own item
// commands, untimed; a click selects it and the Delete key, answered Yes,
// is timed until the tree has let it go.
bool DeleteRound(const std::vector<int>& counts, std::vector<Figure>& figures) {
    bool ok = true;
    for (const int count : counts) {
        Model* model = nullptr;
        KZTreeCtrl* tree = nullptr;
        Criterion* source = NewModelWithSource(PasteBenchText(count), count, model, tree);
        if (!source)
            return false;
        Criterion* root = model->GetRootCriterion();
        const wxTreeItemId node(source->GetTreeItemId());
        const int sourceId = source->GetID();
        if (!ClickNode(tree, node)) {
            std::fprintf(stderr, "the source could not be selected in the tree\n");
            return false;
        }
        const wxString working = Frame()->GetModelFile().GetWorkingPath();
        const double floor = TimeDeleteFloor(working, sourceId);
        malloc_trim(0);
        const long openedKB = ResidentKB();
        g_answers->Then(wxID_YES);
        // The simulator takes a while to start, and its key a moment to
        // reach the display, holding the loop: neither is the program's.
        wxUIActionSimulator keys;
        const std::string step = "delete " + std::to_string(count);
        Timing timing(&figures, step.c_str());
        keys.Char(WXK_DELETE);
        g_probe->Restart();
        const wxTreeItemId rootNode(root->GetTreeItemId());
        const bool gone = PumpUntil([&] {
            if (root->FindChildByName(wxS("Source")))
                return false;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(rootNode, cookie); child.IsOk();
                 child = tree->GetNextChild(rootNode, cookie))
                if (tree->GetItemText(child) == wxS("Source"))
                    return false;
            return true;
        });
        Figure& figure = timing.Done(gone && CountRows(working, "Ruler") == 0 && CountRows(working, "Criterion") == 1);
        figure.aboveKB = figure.peakKB - openedKB;
        figure.floorName = "SQLite: the same rows deleted at once";
        figure.floor = floor;
        figure.ok = figure.ok && figure.floor >= 0.0;
        ok = figure.ok && ok;
    }
    return ok;
}

// ---- the take-back of that delete ----

// The rows of one table that a statement selects, as SQLite holds them.
struct TableRows {
    std::string table;
    int columns = 0;
    std::vector<sqlite3_value*> values; // columns per row, row after row
};

void FreeRows(std::vector<TableRows>& tables) {
    for (TableRows& rows : tables)
        for (sqlite3_value* value : rows.values)
            sqlite3_value_free(value);
    tables.clear();
}

// Every row the delete of the criterion takes from the file, read before it
// goes: the criterion, its children, their rulers and their values.
bool ReadSubtreeRows(const wxString& path, int criterionId, std::vector<TableRows>& tables) {
    const std::string id = std::to_string(criterionId);
    const std::string subtree = "(SELECT ID FROM Criterion WHERE ID = " + id + " OR ParentID = " + id + ")";
    const std::vector<std::pair<std::string, std::string>> selects = {
        {"Criterion", "SELECT * FROM Criterion WHERE ID IN " + subtree + " ORDER BY ID"},
        {"Ruler", "SELECT * FROM Ruler WHERE CriterionID IN " + subtree},
        {"RulerValues",
         "SELECT * FROM RulerValues WHERE RulerID IN (SELECT ID FROM Ruler WHERE CriterionID IN " + subtree + ")"},
        {"WeightRuler", "SELECT * FROM WeightRuler WHERE CriterionID IN " + subtree},
        {"WeightRulerValues", "SELECT * FROM WeightRulerValues WHERE WeightRulerID IN (SELECT ID FROM WeightRuler "
                              "WHERE CriterionID IN " +
                                  subtree + ")"},
    };
    sqlite3* db = nullptr;
    bool read = sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    for (const auto& [table, sql] : selects) {
        sqlite3_stmt* statement = nullptr;
        if (!read || sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            read = false;
            break;
        }
        TableRows rows;
        rows.table = table;
        rows.columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < rows.columns; ++c)
                rows.values.push_back(sqlite3_value_dup(sqlite3_column_value(statement, c)));
        sqlite3_finalize(statement);
        tables.push_back(std::move(rows));
    }
    sqlite3_close(db);
    return read;
}

// SQLite inserts the same rows again on a copy of the working file, each
// with a prepared statement, in one transaction: what the take-back has to
// do in the file, without reading the record, the items or the windows.
double TimeInsertFloorOnce(const wxString& working, const std::vector<TableRows>& tables) {
    const wxString copy = g_root + wxS("/tmp/InsertFloor.orvex");
    if (!wxCopyFile(working, copy, true))
        return -1.0;
    sqlite3* db = nullptr;
    double seconds = -1.0;
    if (sqlite3_open_v2(copy.utf8_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const Clock::time_point start = Clock::now();
        bool inserted = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const TableRows& rows : tables) {
            if (!inserted || rows.values.empty())
                continue;
            std::string sql = "INSERT INTO " + rows.table + " VALUES (";
            for (int c = 0; c < rows.columns; ++c)
                sql += c == 0 ? "?" : ", ?";
            sql += ")";
            sqlite3_stmt* statement = nullptr;
            inserted = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
            for (size_t at = 0; inserted && at < rows.values.size(); at += rows.columns) {
                for (int c = 0; c < rows.columns; ++c)
                    sqlite3_bind_value(statement, c + 1, rows.values[at + c]);
                inserted = sqlite3_step(statement) == SQLITE_DONE;
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
        }
        if (inserted && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            seconds = Since(start);
    }
    sqlite3_close(db);
    wxRemoveFile(copy);
    return seconds;
}

double TimeInsertFloor(const wxString& working, const std::vector<TableRows>& tables) {
    double best = -1.0;
    for (int run = 0; run < 3; ++run) {
        const double seconds = TimeInsertFloorOnce(working, tables);
        if (seconds < 0.0)
            return -1.0;
        best = best < 0.0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// Whether the tree shows a node of that text under the node.
bool TreeShows(KZTreeCtrl* tree, const wxTreeItemId& under, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(under, cookie); child.IsOk();
         child = tree->GetNextChild(under, cookie))
        if (tree->GetItemText(child) == text)
            return true;
    return false;
}

// File > New; the source criterion read in, selected with a click and
// deleted with the Delete key answered Yes, all untimed; Ctrl+Z is timed
// until the tree shows the criterion again with everything below it.
bool UndoDeleteRound(const std::vector<int>& counts, std::vector<Figure>& figures) {
    bool ok = true;
    for (const int count : counts) {
        Model* model = nullptr;
        KZTreeCtrl* tree = nullptr;
        Criterion* source = NewModelWithSource(PasteBenchText(count), count, model, tree);
        if (!source)
            return false;
        Criterion* root = model->GetRootCriterion();
        const wxTreeItemId rootNode(root->GetTreeItemId());
        const wxString working = Frame()->GetModelFile().GetWorkingPath();
        std::vector<TableRows> rows;
        if (!ReadSubtreeRows(working, source->GetID(), rows) || !ClickNode(tree, source->GetTreeItemId())) {
            FreeRows(rows);
            std::fprintf(stderr, "the source could not be read or selected\n");
            return false;
        }
        g_answers->Then(wxID_YES);
        wxUIActionSimulator keys;
        keys.Char(WXK_DELETE);
        const bool deleted = PumpUntil(
            [&] { return !root->FindChildByName(wxS("Source")) && !TreeShows(tree, rootNode, wxS("Source")); });
        Settle();
        if (!deleted || CountRows(working, "Criterion") != 1 ||
            !PumpUntil([&] { return wxWindow::FindFocus() == tree; }, 10.0)) {
            FreeRows(rows);
            std::fprintf(stderr, "the source was not deleted, or the keyboard did not come back to the tree\n");
            return false;
        }
        const double floor = TimeInsertFloor(working, rows);
        FreeRows(rows);
        malloc_trim(0);
        const long openedKB = ResidentKB();
        const std::string step = "undo delete " + std::to_string(count);
        Timing timing(&figures, step.c_str());
        keys.Char('z', wxMOD_CONTROL);
        g_probe->Restart();
        Criterion* back = nullptr;
        const bool restored = PumpUntil([&] {
            back = root->FindChildByName(wxS("Source"));
            return back && HoldsRated(back, count) && back->GetTreeItemId().IsOk() &&
                   TreeShows(tree, rootNode, wxS("Source"));
        });
        Figure& figure = timing.Done(restored && CountRows(working, "Criterion") == count + 2 &&
                                     CountRows(working, "Ruler") == count &&
                                     CountRows(working, "RulerValues") == long(count) * kPasteAlternatives);
        figure.aboveKB = figure.peakKB - openedKB;
        figure.floorName = "SQLite: the same rows inserted at once";
        figure.floor = floor;
        figure.ok = figure.ok && figure.floor >= 0.0;
        ok = figure.ok && ok;
    }
    return ok;
}

// "a" for one round, "min/median/max" for more.
std::string Spread(std::vector<double> values, const char* format) {
    std::sort(values.begin(), values.end());
    auto one = [format](double value) {
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    if (values.size() == 1)
        return one(values.front());
    return one(values.front()) + "/" + one(values[values.size() / 2]) + "/" + one(values.back());
}

void Print(const std::vector<std::vector<Figure>>& rounds, double rawMB) {
    const bool spread = rounds.size() > 1;
    // The first round beside the spread: a user's first page or solve after
    // opening a model is always a cold one.
    const int wide = spread ? 28 : 8;
    const int narrow = spread ? 17 : 7;
    const int memory = spread ? 20 : 13;
    std::printf("%-17s %*s %7s %6s %*s %*s %*s %7s %6s  %s\n", "step", wide, "seconds", "floor", "ratio", narrow,
                "stretch", narrow, "frozen", memory, "above open MB", "RSS MB", "x raw", "floor is");
    if (rounds.empty())
        return;
    for (const Figure& first : rounds.front()) {
        std::vector<Figure> seen;
        for (const auto& round : rounds)
            for (const Figure& figure : round)
                if (figure.step == first.step)
                    seen.push_back(figure);
        const double firstSeconds = seen.front().seconds;
        std::vector<double> seconds, stretch, frozen, above, resident;
        double floor = -1.0;
        bool ok = true;
        for (const Figure& figure : seen) {
            seconds.push_back(figure.seconds);
            stretch.push_back(figure.stretch);
            frozen.push_back(figure.frozen);
            above.push_back(figure.aboveKB / 1024.0);
            resident.push_back(figure.residentKB / 1024.0);
            if (figure.floor >= 0.0)
                floor = floor < 0.0 ? figure.floor : std::min(floor, figure.floor);
            ok = ok && figure.ok;
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(resident.begin(), resident.end());
        const double median = seconds[seconds.size() / 2];
        const double worstAbove = *std::max_element(above.begin(), above.end());
        char floorText[32] = "-", ratio[32] = "-", raw[32] = "-";
        if (floor >= 0.0) {
            std::snprintf(floorText, sizeof floorText, "%.3f", floor);
            if (floor > 0.0)
                std::snprintf(ratio, sizeof ratio, "%.1f", median / floor);
        }
        if (rawMB > 0.0)
            std::snprintf(raw, sizeof raw, "%.2f", worstAbove / rawMB);
        const std::string secondsText =
            spread ? Spread({firstSeconds}, "%.3f") + " | " + Spread(seconds, "%.3f") : Spread(seconds, "%.3f");
        std::printf("%-17s %*s %7s %6s %*s %*s %*s %7.1f %6s  %s%s\n", first.step.c_str(), wide, secondsText.c_str(),
                    floorText, ratio, narrow, Spread(stretch, "%.3f").c_str(), narrow, Spread(frozen, "%.3f").c_str(),
                    memory, Spread(above, "%.1f").c_str(), resident[resident.size() / 2], raw, first.floorName.c_str(),
                    ok ? "" : "  (FAILED)");
    }
}

// ---- the run ----

bool Isolate() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvex-guibench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    g_root = wxString::FromUTF8(pattern.c_str());
    for (const char* d : {"home", "config", "configdirs", "runtime", "tmp", "state"})
        mkdir((pattern + "/" + d).c_str(), 0700);
    setenv("HOME", (pattern + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (pattern + "/configdirs").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (pattern + "/runtime").c_str(), 1);
    setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
    setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
    return true;
}

// A fixed, ordinary window, so that every run lays out the same.
bool WriteSettings() {
    const wxString user = ConfigStore::UserFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
    wxFileName::Mkdir(wxFileName(user).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxTextFile layout;
    if (!layout.Create(user))
        return false;
    for (const wchar_t* line : {L"[3.7.0/Settings/UI Settings]", L"maximized=0", L"left=0", L"top=0", L"width=1200",
                                L"height=800", L"vertsplitterloc=260", L"horzsplitterloc=-150", L"outputpanevis=1"})
        layout.AddLine(line);
    return layout.Write();
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--rounds=N] [--steps=open,page,solve,report,expand,type,f4,save,close] "
                 "(alternatives leaves decision-makers | model file)\n"
                 "       %s [--rounds=N] --import[=1000,10000,30000,100000]\n"
                 "       %s [--rounds=N] --paste[=300,1200,5000]\n"
                 "       %s [--rounds=N] --open[=300,1200,5000]\n"
                 "       %s [--rounds=N] --delete[=300,1200,5000]\n"
                 "       %s [--rounds=N] --undo-delete[=300,1200,5000]\n",
                 program, program, program, program, program, program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 1;
    Plan plan;
    std::vector<int> imports;
    std::vector<int> pastes;
    std::vector<int> opens;
    std::vector<int> deletes;
    std::vector<int> undoDeletes;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg.rfind("--steps=", 0) == 0) {
            plan.steps.clear();
            std::string list = arg.substr(8) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    plan.steps.insert(list.substr(at, comma - at));
        } else if (arg == "--import") {
            imports = {1000, 10000, 30000, 100000};
        } else if (arg.rfind("--import=", 0) == 0) {
            std::string list = arg.substr(9) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    imports.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        } else if (arg == "--paste") {
            pastes = {300, 1200, 5000};
        } else if (arg.rfind("--paste=", 0) == 0) {
            std::string list = arg.substr(8) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    pastes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        } else if (arg == "--open") {
            opens = {300, 1200, 5000};
        } else if (arg.rfind("--open=", 0) == 0) {
            std::string list = arg.substr(7) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    opens.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        } else if (arg == "--delete") {
            deletes = {300, 1200, 5000};
        } else if (arg.rfind("--delete=", 0) == 0) {
            std::string list = arg.substr(9) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    deletes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        } else if (arg == "--undo-delete") {
            undoDeletes = {300, 1200, 5000};
        } else if (arg.rfind("--undo-delete=", 0) == 0) {
            std::string list = arg.substr(14) + ",";
            for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1)
                if (comma > at)
                    undoDeletes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        } else if (arg.rfind("--", 0) == 0) {
            return Usage(argv[0]);
        } else {
            positional.push_back(arg);
        }
    }
    const bool pasting = !pastes.empty();
    const bool openingRated = !opens.empty();
    const bool deleting = !deletes.empty();
    const bool undoingDelete = !undoDeletes.empty();
    if (int(pasting) + int(openingRated) + int(deleting) + int(undoingDelete) + int(!imports.empty()) > 1)
        return Usage(argv[0]);
    // Each writes the models it times.
    const bool importing = !imports.empty() || pasting || openingRated || deleting || undoingDelete;
    if (importing ? !positional.empty() : positional.size() != 1 && positional.size() != 3)
        return Usage(argv[0]);
    const wxString program = wxString::FromUTF8(argv[0]);
    const std::string source = positional.size() == 1 ? positional[0] : std::string();
    if (!Isolate())
        return 1;

    // The model to time: built by solver_bench, or a copy of the file given.
    const wxString model = g_root + wxS("/Bench.orvex");
    if (importing) {
        // Each import starts from a new model.
    } else if (positional.size() == 3) {
        const wxString solverBench = wxFileName(program).GetPath() + wxS("/solver_bench");
        const std::string command = std::string(solverBench.utf8_str()) + " " + positional[0] + " " + positional[1] +
                                    " " + positional[2] + " '" + std::string(model.utf8_str()) + "' > /dev/null";
        std::printf("building the model with solver_bench %s %s %s\n", positional[0].c_str(), positional[1].c_str(),
                    positional[2].c_str());
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0 || !wxFileExists(model)) {
            std::fprintf(stderr, "solver_bench failed\n");
            return 1;
        }
    } else if (!wxCopyFile(wxString::FromUTF8(source.c_str()), model, true)) {
        std::fprintf(stderr, "cannot copy %s\n", source.c_str());
        return 1;
    }
    if (!WriteSettings())
        return 1;
    double rawMB = 0.0;
    if (!importing) {
        std::printf(
            "model: %ld alternatives, %ld criteria, %ld decision makers, %ld ratings, %ld rating values, %.1f MB\n",
            CountRows(model, "Alternative"), CountRows(model, "Criterion"), CountRows(model, "DecisionMaker"),
            CountRows(model, "Ruler"), CountRows(model, "RulerValues"),
            static_cast<double>(wxFileName::GetSize(model).ToDouble()) / 1048576.0);
        // The values as a plain array of doubles would hold them.
        rawMB = static_cast<double>(std::max(0L, CountRows(model, "RulerValues")) +
                                    std::max(0L, CountRows(model, "WeightRulerValues"))) *
                8.0 / 1048576.0;
        std::printf("raw values: %.1f MB\n", rawMB);
    }
    std::fflush(stdout);

    int count = 1;
    char* args[] = {argv[0], nullptr};
    if (!wxEntryStart(count, args)) {
        std::fprintf(stderr, "wxWidgets could not start (is there a display?)\n");
        return 1;
    }
    wxSetAssertHandler(CountAssert);
    int status = 1;
    EventCounter events;
    g_events = &events;
    wxEvtHandler::AddFilter(&events);
    {
        Answers answers;
        g_answers = &answers;
        if (wxTheApp->CallOnInit() && Frame()) {
            LoopProbe probe;
            g_probe = &probe;
            // The splash goes on its own; the empty new model stays open.
            PumpUntil([] { return wxTopLevelWindows.GetCount() == 1; }, 10.0);
            Settle();
            std::vector<std::vector<Figure>> figures;
            bool ok = true;
            for (int round = 0; round < rounds; ++round) {
                figures.emplace_back();
                ok = (pasting         ? PasteRound(pastes, figures.back())
                      : openingRated  ? OpenRound(opens, figures.back())
                      : deleting      ? DeleteRound(deletes, figures.back())
                      : undoingDelete ? UndoDeleteRound(undoDeletes, figures.back())
                      : importing     ? ImportRound(imports, figures.back())
                                      : Round(model, plan, figures.back())) &&
                     ok;
            }
            g_probe = nullptr;
            std::printf("%s of %d round(s); stretch: the longest stretch in seconds without a turn of the event "
                        "loop (a progress dialog's turns count); frozen: the longest time with neither a turn of the "
                        "loop nor a painted window; above "
                        "open: the peak resident size above the opened model; x raw: the worst round's, over the raw "
                        "values\n",
                        rounds > 1 ? "seconds as first | min/median/max" : "figures", rounds);
            Print(figures, rawMB);
            status = ok && answers.unexpected == 0 ? 0 : 1;
            Frame()->Close(true);
            PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 30.0);
            wxTheApp->ProcessPendingEvents();
            wxTheApp->OnExit();
        } else {
            std::fprintf(stderr, "the program did not start\n");
        }
        g_answers = nullptr;
    }
    wxEvtHandler::RemoveFilter(&events);
    g_events = nullptr;
    wxEntryCleanup();
    if (!std::getenv("ORVEX_KEEP_BENCH_DIR"))
        wxFileName::Rmdir(g_root, wxPATH_RMDIR_RECURSIVE);
    return status;
}
