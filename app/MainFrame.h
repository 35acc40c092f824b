// The program's main window: the open model, its tree, editor pages and commands.
#pragma once

#include "app/PaneFrame.h"
#include "dialogs/DialogResult.h"
#include "model/ModelChangeLog.h"
#include "model/ModelFile.h"
#include "model/PermissionChecker.h"
#include "solve/SolverBridge.h"
#include "storage/ModelConnectionManager.h"
#include "views/ModelController.h"
#include "views/commands/UndoKeeper.h"
#include "views/commands/OutputSink.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

class CaptionBar;
class KZTreeCtrl;
class ModalWatch;
class Model;
class RegistrySettings;
class RulerView;
class wxAuiNotebookEvent;
class wxDropFilesEvent;
class wxFileHistory;
class wxImageList;
class wxTextEntry;
class wxUpdateUIEvent;

/// The one top-level window, titled with the application name. It owns the
/// open model with its working copy, the controller that wires the item
/// commands to the tree and the editor pages, the undo keeper (the one
/// owner of undo), the solver bridge and the recent models; the model tree is the navigation pane and the editor pages fill
/// the content notebook. Commands are split across MainFrame*.cpp by concern.
class MainFrame : public PaneFrame, public OutputSink, public LockRequestListener {
public:
    /// A file chooser: (parent, chosen path out, start folder, file name) ->
    /// whether a path was chosen.
    using FileChooser = std::function<bool(wxWindow*, wxString&, const wxString&, const wxString&)>;

    /// Builds the whole window; `settings` may be null. Drops and hand-overs
    /// wait while `modalWatch` sees a modal dialog; it outlives the frame.
    explicit MainFrame(RegistrySettings* settings, ModalWatch* modalWatch = nullptr);
    ~MainFrame() override;

    /// New Model (empty path), Open, a recent or dropped file, the reopen
    /// after an access error and the start-up model all come through here.
    /// False when the user cancelled the close of the open model or the file
    /// could not be opened; a failed open drops the path from the history.
    virtual bool OpenModelFile(const wxString& path);
    /// Asks for a model file, starting at the last one opened.
    virtual void OpenModel(const wxString& startPath);
    /// Files dropped on the window or handed over by a second copy: exactly
    /// one existing regular file named "*.orvex" or as a working copy (one
    /// a logout kept or a killed run left) that is not the open model.
    /// While the frame is busy the drop waits until it is not; a later drop
    /// replaces the waiting one, and the output pane names the replaced file.
    void OpenDroppedFiles(const wxArrayString& files);
    /// A modal dialog, pop-up menu, progress dialog or the splash is up, or
    /// a model is being opened, closed or saved, or its working copy read
    /// again after a failure, or the model refreshed or reopened after one.
    bool IsBusy() const;
    /// The drop that waits for the frame, if any.
    const wxString& GetPendingDrop() const { return pendingDrop_; }

    /// False only when the user cancelled or a save the user asked for failed.
    bool CloseModel(bool ask);
    /// Ends as Close does, without asking anything (the session is ending):
    /// the rulers' edits go into the working copy, which is kept, out of the
    /// temporary folder, when it holds unsaved work so that the next start
    /// can offer it, and the window closes.
    void EndKeepingWork();
    /// Saves the rulers, then the file; false when either failed (the file
    /// is written even when a ruler could not be).
    bool SaveModel(bool saveAs);
    /// Saves the modified rulers in page order; the first page that fails is
    /// selected and the later ones are left alone. Asks nothing.
    bool SaveRulers();
    bool SaveRuler(RulerView* editor);
    bool AnyRulerModified() const;
    void DetachModel();
    void UpdateCaption();
    /// Saves page index's ruler and, with deletePage, removes the page.
    bool ClosePage(int index, bool deletePage);

    // ---- OutputSink ----
    void AddLogLine(const wxString& text) override { AddLogLine(text, 0); }
    /// One write to the change log and one change of the output pane for
    /// the lot.
    void AddLogLines(const wxArrayString& texts) override;
    /// Shows the model's last error once. After an access error the working
    /// copy is read again, for some seconds under the progress while it
    /// fails; a copy that reads keeps the model open on it, one that does
    /// not is kept for the next start and the model reopened from the
    /// user's file, later, from the event loop, and only once however often
    /// it is reported before that runs.
    void ReportModelError() override;

    /// Shows the dialog modally and answers how it ended, mapped by
    /// resultOf; an error it left in the model is shown then, once.
    DialogResult RunDialog(wxDialog& dialog, DialogResultOf resultOf);
    /// After a dialog has closed: the model's error when the result says
    /// one may be left, nothing otherwise. Answers the result.
    DialogResult ReportDialogEnd(DialogResult result);

    // ---- LockRequestListener ----
    bool RequestExclusiveLock() override;

    /// The change-log line: written to the model's change log and, after the
    /// date and time, to the output pane.
    int AddLogLine(const wxString& text, int image);
    void WriteChangeLog(const wxString& text, bool undoing);
    int AddOutputLine(const wxString& text, int image) override { return AddLogLine(text, image); }

    // ---- PaneFrame hooks ----
    int GetNavigationPageCount() const override { return 1; }
    wxWindow* GetNavigationPage(int index) override;
    int GetContentPageCount() const override;
    wxWindow* GetContentPage(int index) override;
    wxString GetContentPageLabel(int index) const override;
    wxWindow* GetHeaderWindow() override;
    /// Wide enough, in the desktop's font, for the group names and for
    /// names a few levels down the tree.
    int GetDefaultNavigationWidth() const override;
    bool CreateLayout() override { return Init(); }

    /// Builds menus, toolbar and panes and wires the controller.
    bool Init();

    Model* GetModel() const { return model_.get(); }
    KZTreeCtrl* GetTree() const { return tree_; }
    CaptionBar* GetCaptionBar() const { return captionBar_; }
    ModelController& GetController() { return controller_; }
    ModelFile& GetModelFile() { return modelFile_; }
    SolverBridge& GetSolverBridge() { return bridge_; }
    ChangeLogSettings& GetChangeLogSettings() { return changeLogSettings_; }
    wxFileHistory* GetFileHistory() const { return history_.get(); }
    wxImageList* GetItemIcons() const { return itemIcons_.get(); }
    UndoKeeper& GetUndoKeeper() { return undoKeeper_; }
    /// Where Export asks for its file; an empty function restores the dialog.
    void SetExportFileChooser(FileChooser chooser) { exportChooser_ = std::move(chooser); }

    // ---- command handlers (MainFrameCommands.cpp), public for tests ----
    void OnClose(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnNewModel(wxCommandEvent& event);
    void OnOpenModel(wxCommandEvent& event);
    void OnSaveModel(wxCommandEvent& event);
    void OnSaveModelAs(wxCommandEvent& event);
    void OnCloseModel(wxCommandEvent& event);
    void OnSaveAllRulers(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnAcknowledgements(wxCommandEvent& event);
    void OnNewAlternative(wxCommandEvent& event);
    void OnNewReferenceAlternative(wxCommandEvent& event);
    void OnNewCriterion(wxCommandEvent& event);
    void OnNewReferenceRating(wxCommandEvent& event);
    void OnNewMeasurement(wxCommandEvent& event);
    void OnRulerCommand(wxCommandEvent& event);
    void OnGenerate(wxCommandEvent& event);
    void OnNavigate(wxCommandEvent& event);
    void OnEditDecisionMakers(wxCommandEvent& event);
    void OnChangePassword(wxCommandEvent& event);
    void OnShowReports(wxCommandEvent& event);
    void OnExpandModel(wxCommandEvent& event);
    void OnCollapseModel(wxCommandEvent& event);
    void OnSolvePartial(wxCommandEvent& event);
    void OnSolveAll(wxCommandEvent& event);
    void OnViewLog(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnOpenNodeEditor(wxCommandEvent& event);
    void OnTabClose(wxCommandEvent& event);
    void OnTabCloseAllButThis(wxCommandEvent& event);
    void OnTabCloseAll(wxCommandEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnRecentModel(wxCommandEvent& event);
    void OnPageChanging(wxAuiNotebookEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnPageClose(wxAuiNotebookEvent& event);
    void OnTabRightUp(wxAuiNotebookEvent& event);

    // ---- update-UI handlers (MainFrameEnabling.cpp) ----
    void OnUpdateAlways(wxUpdateUIEvent& event);
    void OnUpdateModelOpen(wxUpdateUIEvent& event);
    void OnUpdateRecentModels(wxUpdateUIEvent& event);
    void OnUpdateAddAlternative(wxUpdateUIEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateNewCriterion(wxUpdateUIEvent& event);
    void OnUpdateNewMeasurement(wxUpdateUIEvent& event);
    void OnUpdateNewReferenceRating(wxUpdateUIEvent& event);
    void OnUpdateGenerate(wxUpdateUIEvent& event);
    void OnUpdateNavigate(wxUpdateUIEvent& event);
    void OnUpdateEditDecisionMakers(wxUpdateUIEvent& event);
    void OnUpdateExclusive(wxUpdateUIEvent& event);
    void OnUpdateViewLog(wxUpdateUIEvent& event);
    void OnUpdateEditCommands(wxUpdateUIEvent& event);
    void OnUpdateRulerCommands(wxUpdateUIEvent& event);

private:
    /// Marks an open, close or save as running for as long as it lives; a
    /// waiting drop is tried once the outermost one has ended.
    class LifecycleGuard {
    public:
        explicit LifecycleGuard(MainFrame& frame);
        ~LifecycleGuard();
        LifecycleGuard(const LifecycleGuard&) = delete;
        LifecycleGuard& operator=(const LifecycleGuard&) = delete;

    private:
        MainFrame& frame_;
    };

    enum class OpenOutcome { Opened, Cancelled, Failed };
    /// What an access error leaves to do once its reporter has returned,
    /// in rising order: a later report can only make it more.
    enum class AfterModelError { None, Refresh, Reopen, ReopenKeepingCopy };
    /// Reads the working copy again after a failure: at once, and while it
    /// fails, again and again for some seconds under the progress. Whether
    /// it read.
    bool ReadsWorkingCopyAgain();
    /// Does what the access errors reported on model left to do, then a
    /// close asked meanwhile.
    void FinishModelError(const Model* model);
    void DoAfterModelError(const Model* model, AfterModelError after);
    /// Whether what an access error left to do waits for the event loop.
    bool ModelErrorPending() const { return afterModelError_ != AfterModelError::None; }
    /// Whether the open model is on its way to being given up: nothing more
    /// is done in it, nor said of it.
    bool GivingUpModel() const { return afterModelError_ >= AfterModelError::Reopen; }
    OpenOutcome OpenModelFileOutcome(const wxString& path);
    /// The ruler menu's commands: first the ruler, then its page, never
    /// back up to this frame.
    bool ForwardToEditor(wxEvent& event);
    /// Solves the whole model, or after the filter dialog the part chosen
    /// there, in the solution window; its lines go to the log.
    void Solve(bool partial);
    /// Generates the criteria weights of every decision maker through the
    /// bridge, logs its lines and highlights where it failed.
    bool GenerateWeights(wxArrayString& messages);
    /// The held drop, if the frame is no longer busy.
    void RunPendingDrop();
    /// Says why a file chosen for opening is no model it can open; true
    /// when it was refused (MainFrameFiles.cpp).
    bool RefuseUnopenableFile(const wxString& path);
    /// Before a change or a save: when another program removed the working
    /// copy or put another file at its name, the model is put back in a new
    /// copy from the file it still holds open (FollowWorkingCopy), and a
    /// notice says so once (MainFrameFiles.cpp). A copy that cannot be put
    /// back is said once per name, or by the save that then refuses.
    void KeepWorkingCopyFollowed(bool saving);
    /// A notice that the open model's file may not be written.
    void ShowReadOnlyNotice();
    /// Closes that notice once the model's file is one the user may write.
    void CloseReadOnlyNotice();
    /// Closes the model's pages and the model itself; the working copy is
    /// removed, or kept for the next start.
    void ReleaseModel(bool keepWorkingCopy);
    /// Lists in the output pane the working copies that logouts kept and
    /// killed runs left, removing only the old ones of killed runs; the ones
    /// kept are named in a notice too.
    void ListLeftWorkingCopies();
    /// What the model said about the file when it opened: each line in the
    /// output pane, and one notice with their count.
    void ShowOpenWarnings();
    /// A line in the output pane that is no change to the model.
    void AddNoticeLine(const wxString& text);
    /// Whether the permission holds, tested without asking for a lock.
    bool May(Operation operation, ModelItemKind kind);
    /// The text of this window that has the keyboard and takes Undo before
    /// the model does: the tree's name editor, or a control that can undo
    /// what was typed in it. None for every other control.
    wxTextEntry* TypingThatTakesUndo() const;
    /// Whether the control with the keyboard is the tree's name editor.
    bool IsNameEditorFocused() const;
    /// Ends every edit still open in a cell of this window, or in the tree's
    /// name editor, keeping its value: before a command reads or saves the
    /// model, and before the model closes. False when a typed value was
    /// refused: the user has been told and is back in its cell.
    bool KeepTypedValues();
    /// Every command passes here first: see KeepTypedValues. A command whose
    /// typed value was refused does not run.
    bool TryBefore(wxEvent& event) override;
    void CreateItemImageList();
    void ShowTabMenu();

    RegistrySettings* settings_ = nullptr;
    // Destroyed in reverse: the working copy first, the bridge (which
    // releases the solver in VLMLib) last.
    SolverBridge bridge_;
    // Before the controller: the rulers and commands it serves hand their
    // records here until they are gone.
    UndoKeeper undoKeeper_;
    ModelController controller_;
    ModelConnectionManager connections_;
    ChangeLogSettings changeLogSettings_;
    ModelFile modelFile_;
    /// The read-only notice while it is up.
    wxWeakRef<wxDialog> readOnlyNotice_;

    std::unique_ptr<Model> model_;
    std::unique_ptr<wxImageList> itemIcons_;
    std::unique_ptr<wxFileHistory> history_;

    KZTreeCtrl* tree_ = nullptr;
    CaptionBar* captionBar_ = nullptr;

    AfterModelError afterModelError_ = AfterModelError::None;
    bool readingCopyAgain_ = false;
    /// A close asked while that was going on, for once it is over.
    bool closeAfterError_ = false;
    /// The working copy that could not be put back, once said.
    wxString lostCopySaid_;
    int lifecycleDepth_ = 0;
    wxString pendingDrop_;
    // Held drops that a later one replaced, named once the later one ran.
    wxArrayString replacedDrops_;
    ModalWatch* modalWatch_ = nullptr;
    FileChooser exportChooser_;

    wxDECLARE_EVENT_TABLE();
};
