// Orvex started in-process under Xvfb for one scenario: each test binary
// that includes this gives its options and its tests; the shared main()
// starts the application as the program does, runs the tests against its
// main window and shuts it down.
#pragma once

#include "GuiTestSupport.h"
#include "ScopedSeam.h"

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class KZTreeCtrl;
class wxTreeItemId;

class Criterion;
class wxTreeItemId;
class MainFrame;
class Model;
class WinAbout;
class WinToast;

namespace apprun {

struct Options {
    /// Command-line arguments after the program name.
    std::vector<std::string> args;
    /// The folder the program is started from; empty keeps the test's folder.
    wxString launchFolder;
    /// Runs once wx has started and before OnInit: build fixtures here.
    std::function<bool()> beforeInit;
    /// Set before the toolkit starts, which reads some variables once
    /// (the XDG data folders, for one).
    std::vector<std::pair<std::string, std::string>> environment;
    /// Whether the stored layout the program starts with shows the output
    /// pane, as a user leaves it with View > Output Pane.
    bool outputPaneShown = true;
};

/// Defined by each scenario binary.
Options ScenarioOptions();

MainFrame* Frame();
/// The main window's open model, or none.
Model* OpenModel();
/// Answers every box and dialog the application shows.
guitest::ModalScript& Boxes();
/// The installation folder the installer recorded (it holds a blank).
wxString InstallFolder();

/// Sends a menu command to the main window as the menu bar does.
bool Command(int id);
/// Whether the main window's update handling enables the command.
bool Enabled(int id);
/// The criterion of that name in the model's tree, or none; with load,
/// criteria not loaded yet are loaded on the way.
Criterion* FindCriterion(Model* model, const wxString& name, bool load = false);
/// The screen point a click on the tree's node takes: on its label, near
/// its start.
wxPoint NodePoint(const wxTreeItemId& node);
/// Selects the node with a real click, which leaves the keyboard in the
/// tree. A node already selected, with the keyboard there, is left alone:
/// a click on it would start renaming it, as it does for a user.
void SelectNodeInTree(const wxTreeItemId& node);
/// Builds a model file at path with the builder, then closes it.
void BuildModel(const wxString& path, const std::function<void(Model&)>& builder);
/// The ~OVX working copies in the temporary folder.
/// How many criteria the tree shows directly below node (none when node is
/// not there).
int CriteriaShownBelow(KZTreeCtrl* tree, const wxTreeItemId& node);
std::vector<wxString> WorkingCopies();
/// The file's bytes.
std::string Bytes(const wxString& path);
/// A copy of the sample model, as the build stages it, at path, changed by
/// the SQL statements, each of which must change one row.
bool CopySample(const wxString& path, const std::vector<wxString>& statements = {});
/// Options that start the program on path, a copy of the sample made just
/// before it starts.
Options StartOnSampleCopy(const wxString& path);
/// F4 where the open leaves the keyboard (the tree), the name typed where
/// the tree asks for it, and Return; true once the new alternative bears it.
bool NewAlternativeWithKeys(const wxString& name);
/// Ctrl+S to the control with the keyboard; waits until the file at path is
/// written anew (a save renames a new file over it).
bool SaveWithKeys(const wxString& path);
/// Presses a key with Ctrl once the keyboard is in the main window, as a
/// user reaches File > Open and File > Save.
void PressCtrl(int key);
/// Answers the open chooser with the path for the scope.
[[nodiscard]] testseam::Restore ChooseToOpen(const wxString& chosen);
/// Runs the program's own main loop, as at a real logout, until the program
/// ends; a failure and an exit after two minutes should it never end.
int RunUntilTheProgramEnds();
/// The start-up splash while it is up (shown or not yet), or none.
WinAbout* Splash();
/// The start's "Unsaved work kept" notice while it is open, or none.
WinToast* KeptWorkNotice();

} // namespace apprun
