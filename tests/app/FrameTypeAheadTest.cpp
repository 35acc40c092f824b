// A name typed into the main window's tree at a hundred thousand
// alternatives, 30 ms a key, as a quick typist types it (timed by the X
// server, whatever the program is doing): with the group open and one of its
// nodes selected, and with the group folded and never shown.
// Each key is answered at once (the loop never stands still for long), the
// node the whole name starts is selected and shown, and Ctrl+X then cuts
// that alternative. A key that starts no name leaves the selection alone.
#include "MenuKeys.h"
#include "OrvexAppRun.h"
#include "ProgressWatch.h"
#include "ServerKeys.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "storage/DBConnection.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The toolkit's own search takes seconds a key here, on any machine.
constexpr int kAlternatives = 100000;
// A key answered, on a machine loaded many times over and in the sanitizer
// build. Unloaded, a typed name holds the loop some 0.05 s (the folded
// group's first layout 0.2 s); the toolkit's own search held it 7 to 24 s
// for a name, and 1.6 s or more for one key that starts nothing.
constexpr double kLongestStandstill = 2.0;
// The same for the key that lays the folded group out first: until its
// progress shows, that layout holds the loop (4.2 s seen in the sanitizer
// build on a machine loaded eleven times over; the toolkit's search 24 s).
constexpr double kLongestFirstLayout = 6.0;

wxString ModelPath() {
    return testenv::TempDir() + wxS("/Many.orvex");
}

wxString AlternativeName(int index) {
    return wxString::Format(wxS("Alt %05d"), index);
}

/// The longest time the event loop stood still while it lives: the gaps
/// between the calls of a 5 ms timer, which under wxGTK is a GLib timeout
/// at the default priority, turned by every loop, a progress's included.
class LoopWatch : public wxTimer {
public:
    LoopWatch() { Start(5); }
    ~LoopWatch() override { Stop(); }
    void Notify() override {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, Seconds(now - last_));
        last_ = now;
    }
    double Longest() const { return std::max(longest_, Seconds(Clock::now() - last_)); }

private:
    using Clock = std::chrono::steady_clock;
    static double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }
    Clock::time_point last_ = Clock::now();
    double longest_ = 0.0;
};

/// Types the text into the focused window a key every 30 ms, as the X
/// server times them, with the loop turning; answers the loop's longest
/// standstill until the window has handled them all.
double TypeAt30Ms(const wxString& text) {
    constexpr unsigned long kKeyMs = 30;
    ServerKeys keys;
    EXPECT_TRUE(keys.Ready());
    LoopWatch watch;
    unsigned long delay = 0;
    for (const wxUniChar ch : text) {
        EXPECT_TRUE(keys.Type(static_cast<KeySym>(ch.GetValue()), delay)) << wxString(ch);
        delay = kKeyMs;
    }
    // The test's own connection waits for the server on a thread of its
    // own, so that the window's loop never waits with it.
    std::atomic<bool> typed{false};
    std::thread waiter([&] {
        keys.Typed();
        typed = true;
    });
    EXPECT_TRUE(guitest::PumpUntil([&] { return typed.load(); }, "the keys typed"));
    waiter.join();
    guitest::Settle();
    return watch.Longest();
}

/// The model closed with File > Close and opened afresh with Ctrl+O, the
/// Alternatives group folded and never shown, the keyboard in the tree;
/// what an earlier test cut is not saved.
KZTreeCtrl* OpenedTree() {
    MainFrame* frame = apprun::Frame();
    if (Model* model = apprun::OpenModel()) {
        if (model->IsModified())
            apprun::Boxes().Then(wxID_NO);
        if (!ChooseFromMenuBar('f', {wxS("Close")}) ||
            !guitest::PumpUntil([] { return apprun::OpenModel() == nullptr; }, "the model closed"))
            return nullptr;
    }
    const auto chooser = apprun::ChooseToOpen(ModelPath());
    apprun::PressCtrl('o');
    if (!guitest::PumpUntil(
            [frame] { return apprun::OpenModel() && !frame->IsBusy() && guitest::FocusWithin(frame->GetTree()); },
            "the model open, the keyboard in its tree"))
        return nullptr;
    return frame->GetTree();
}

/// Ctrl+X where the keyboard is; true once one alternative has gone from
/// the model and it is the one of that name.
bool CutWithKeys(const wxString& name) {
    Model* model = apprun::OpenModel();
    const size_t before = model->GetAlternatives()->GetCount();
    wxUIActionSimulator().Char('x', wxMOD_CONTROL);
    return guitest::PumpUntil([&] { return model->GetAlternatives()->GetCount() + 1 == before; },
                              "an alternative cut") &&
           !model->FindAlternative(name);
}

TEST(FrameTypeAhead, AWholeNameTypedIntoTheOpenGroupIsSelectedAtOnceAndCut) {
    KZTreeCtrl* tree = OpenedTree();
    ASSERT_NE(nullptr, tree);
    const wxTreeItemId group = tree->GetAlternativesNode();
    apprun::SelectNodeInTree(group);
    wxUIActionSimulator().Char(WXK_RIGHT);
    ASSERT_TRUE(guitest::PumpUntil([&] { return tree->IsExpanded(group); }, "the group open"));
    guitest::Settle();
    const Alternative* from = apprun::OpenModel()->FindAlternative(AlternativeName(500));
    ASSERT_NE(nullptr, from);
    apprun::SelectNodeInTree(from->GetTreeItemId());

    // Before the node selected and after it, whole and in part.
    for (const int index : {kAlternatives - 1, 250}) {
        const wxString name = AlternativeName(index);
        SCOPED_TRACE(name);
        const double standstill = TypeAt30Ms(name.Lower());
        EXPECT_LT(standstill, kLongestStandstill);
        const wxTreeItemId selected = tree->GetSelection();
        ASSERT_TRUE(selected.IsOk());
        EXPECT_EQ(name.ToStdString(), tree->GetItemText(selected).ToStdString());
        EXPECT_TRUE(tree->IsVisible(selected)) << "not scrolled into view";
        EXPECT_TRUE(CutWithKeys(name));
        // Half a second later the next name starts afresh.
        wxStopWatch pause;
        ASSERT_TRUE(guitest::PumpUntil([&] { return pause.Time() > 600; }, "a pause in the typing"));
    }

    // A key that starts nothing goes nowhere, at once.
    const wxTreeItemId before = tree->GetSelection();
    EXPECT_LT(TypeAt30Ms(wxS("q")), kLongestStandstill);
    EXPECT_EQ(before, tree->GetSelection());
}

TEST(FrameTypeAhead, AWholeNameTypedIntoTheFoldedGroupOpensItAtTheName) {
    KZTreeCtrl* tree = OpenedTree();
    ASSERT_NE(nullptr, tree);
    const wxTreeItemId group = tree->GetAlternativesNode();
    ASSERT_FALSE(tree->IsExpanded(group));
    apprun::SelectNodeInTree(group);
    const wxString name = AlternativeName(kAlternatives - 2);
    ProgressWatch progress;
    const double standstill = TypeAt30Ms(name.Lower());
    EXPECT_LT(standstill, kLongestFirstLayout);
    EXPECT_EQ(wxS("Showing the alternatives..."), progress.message);
    EXPECT_TRUE(tree->IsExpanded(group));
    const wxTreeItemId selected = tree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(name.ToStdString(), tree->GetItemText(selected).ToStdString());
    EXPECT_TRUE(tree->IsVisible(selected)) << "not scrolled into view";
    guitest::SaveScreenshot(apprun::Frame(), wxS("type_ahead_folded_group"));
    EXPECT_TRUE(CutWithKeys(name));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(ModelPath(), [](Model& model) {
            DBConnection* connection = model.GetStore().GetDatabase().GetConnection();
            ASSERT_TRUE(connection->ExecSql(wxString::Format(
                wxS("INSERT INTO Alternative (Name, Type, Comments) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                    "SELECT i + 1 FROM n WHERE i < %d) SELECT printf('Alt %%05d', i), 0, '' FROM n"),
                kAlternatives - 1)));
            connection->CommitTrans();
        });
        return !::testing::Test::HasFailure();
    };
    return options;
}
