// Keys typed right after Return, as a quick typist sends them: the whole line
// End, Up, Up, Return, Tab, 33, Return, Ctrl+S goes out at once, before the
// program has handled any of it. Return opens the rating page while the rest
// wait in the queue; they must reach the page the open put the keyboard on,
// whatever order the window manager's focus events come in. The progress
// shows over every open, as a loaded machine brings it up over the page's:
// what is typed while it shows is kept for the page. Started on a copy of
// the sample, on a bare display and under a window manager.
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "dialogs/ProgressShower.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/rulers/RulerView.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

/// The item's value on "Price rating" as the saved file holds it.
std::string StoredPrice(const wxString& item) {
    const wxString sql = wxS("SELECT v.Val FROM RulerValues v JOIN Ruler r ON r.ID = v.RulerID JOIN Alternative a ON "
                             "a.ID = v.AlternativeID WHERE r.Name = 'Price rating' AND a.Name = '") +
                         item + wxS("'");
    return testfiles::Rows(ModelPath(), sql.utf8_str());
}

/// The texts of the progress dialogs that took the keyboard: one that does
/// is what the keys typed while it shows are aimed at, and they would go
/// with it.
class ProgressFocusWatch : public wxEventFilter {
public:
    ProgressFocusWatch() { wxEvtHandler::AddFilter(this); }
    ~ProgressFocusWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive())
            if (auto* dialog = wxDynamicCast(event.GetEventObject(), wxGenericProgressDialog))
                taken_.push_back(dialog->GetMessage());
        return Event_Skip;
    }
    const std::vector<wxString>& Taken() const { return taken_; }

private:
    std::vector<wxString> taken_;
};

ino_t InodeOf(const wxString& path) {
    struct stat status {};
    return ::stat(path.utf8_str(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

TEST(FrameKeysAhead, KeysTypedRightAfterReturnReachThePageAndCtrlSSavesThem) {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    ASSERT_TRUE(guitest::PumpUntil([frame] { return frame->GetModel() && !frame->IsBusy(); }, "the model open"));
    KZTreeCtrl* tree = frame->GetTree();
    // Where a user starts typing: the window shows the tree with the
    // keyboard, the window manager has given the window the keyboard.
    const bool managed = std::getenv("ORVEX_WINDOW_MANAGER") != nullptr;
    ASSERT_TRUE(guitest::PumpUntil([&] { return guitest::FocusWithin(tree) && (!managed || frame->IsActive()); },
                                   "the keyboard in the tree"));
    ASSERT_EQ("85.0", StoredPrice(wxS("Hilltop House")));
    const ino_t before = InodeOf(ModelPath());

    // No wait between the keys: none is handled before the last is sent.
    ProgressFocusWatch progressFocus;
    wxUIActionSimulator keys;
    const int kLine[] = {WXK_END, WXK_UP, WXK_UP, WXK_RETURN, WXK_TAB, '3', '3', WXK_RETURN};
    for (int key : kLine)
        keys.Char(key);
    keys.Char('s', wxMOD_CONTROL);

    const bool saved = guitest::PumpUntil([&] { return InodeOf(ModelPath()) != before; }, "Ctrl+S to save the model");
    const RulerView* ruler = frame->GetController().GetCurrentEditor();
    EXPECT_TRUE(ruler && ruler->GetMeasurement() && ruler->GetMeasurement()->GetName() == wxS("Price rating"))
        << "Return did not open the Price rating page";
    const wxWindow* focus = wxWindow::FindFocus();
    ASSERT_TRUE(saved) << "the keyboard is in " << (focus ? focus->GetName() : wxString("nothing"));
    guitest::Settle();
    EXPECT_EQ("33.0", StoredPrice(wxS("Hilltop House")));
    EXPECT_EQ("40.0", StoredPrice(wxS("Maple Street Cottage")));
    EXPECT_EQ("25.0", StoredPrice(wxS("Riverside Apartment")));
    EXPECT_FALSE(frame->GetModel()->IsModified());
    EXPECT_FALSE(frame->AnyRulerModified());
    for (const wxString& message : progressFocus.Taken())
        ADD_FAILURE() << "the progress \"" << message << "\" took the keyboard from the page";
}

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.args = {std::string(ModelPath().utf8_str())};
    options.beforeInit = [] {
        // The window is disabled under the progress while the page opens,
        // and the keys typed ahead reach it then.
        ProgressShower::SetDelayMilliseconds(0);
        return apprun::CopySample(ModelPath());
    };
    return options;
}
