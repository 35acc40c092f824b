// MainFrame: construction, the panes, the model's lifecycle, the rulers
// commit step and the frame's side of the output sink and the lock request.
// The commands are in MainFrameCommands.cpp, their enabling in
// MainFrameEnabling.cpp.
#include "app/MainFrame.h"

#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "app/MainWindowTexts.h"
#include "app/MenuBar.h"
#include "app/ModalWatch.h"
#include "dialogs/ProgressShower.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "platform/ConfigAccess.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"
#include "rc/graphics/Images.h"
#include "storage/ConnectionSettings.h"
#include "storage/DatabaseFileSet.h"
#include "views/shared/ItemIcons.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/rulers/RulerView.h"
#include "views/tree/TreeNodeData.h"
#include "views/shared/ViewTexts.h"

#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace {
// The help book is a zip archive with pictures inside.
void RegisterHelpHandlers() {
    static bool done = false;
    if (done)
        return;
    done = true;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM))
        wxImage::AddHandler(new wxXPMHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

constexpr int HistorySize = 4;
/// The main window's least size, its window manager's frame included, on a
/// screen that has room for it.
const wxSize LeastSize(800, 600);
constexpr int StatusProgressField = 2;

// Whether two names lead to one file, each read as the kernel reads it: a
// ".." after a link is where that link leads, not the folder the text names.
// One file under two real names (a bind mount, a hard link) is one file too.
bool IsSameFile(const wxString& one, const wxString& other) {
    const wxString first = DatabaseFileSet(one).GetRealPath();
    const wxString second = DatabaseFileSet(other).GetRealPath();
    if (first.empty() || second.empty())
        return false;
    if (first == second)
        return true;
    struct stat a {};
    struct stat b {};
    return stat(first.fn_str(), &a) == 0 && stat(second.fn_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}
} // namespace

MainFrame::MainFrame(RegistrySettings* settings, ModalWatch* modalWatch)
    : settings_(settings), modalWatch_(modalWatch) {
    changeLogSettings_.Load(settings_);
    connections_.SetConfig(settings_ ? settings_->GetConfig() : nullptr);
    if (settings_)
        SetInstallFolder(settings_->GetInstallPath());
    // Whatever model is open when a save writes its copy decides what of
    // the working copy the user's file is spared; only a model replaces it.
    modelFile_.SetSavedCopyFilter([this](const wxString& copy) {
        return modelFile_.IsModelCopy(copy) && (!model_ || model_->CleanSavedCopy(copy));
    });
    // Only the model's own connection knows which writes were its own.
    modelFile_.SetOwnWritesCheck([this] { return !model_ || model_->IsFileAsLeft(); });
    Init();
    DragAcceptFiles(true);
    if (modalWatch_)
        modalWatch_->SetOnAllClosed([this] {
            if (!pendingDrop_.empty())
                CallAfter(&MainFrame::RunPendingDrop);
        });
}

MainFrame::~MainFrame() {
    if (modalWatch_)
        modalWatch_->SetOnAllClosed(nullptr);
    controller_.SetOutputSink(nullptr);
    // The pages and the tree outlive this part of the frame; they must not
    // keep pointers into the model, the controller or the icons.
    if (wxAuiNotebook* notebook = GetContentNotebook())
        notebook->DeleteAllPages();
    if (tree_) {
        tree_->DeleteAllItems();
        tree_->SetImageList(nullptr);
    }
    controller_.SetTree(nullptr);
    controller_.SetNotebook(nullptr);
    controller_.SetItemIcons(nullptr);
    itemIcons_.reset();
    history_.reset();
    undoKeeper_.Clear();
    DetachModel();
    settings_ = nullptr;
    changeLogSettings_.Load(nullptr);
    connections_.SetConfig(nullptr);
}

// ---- Building ---------------------------------------------------------------

bool MainFrame::Init() {
    wxMenuBar* bar = BuildMenuBar();
    SetMenuBar(bar);
    TrimMenuBar(GetMenuBar());
    BuildToolBar(this);

    if (history_ || !GetMenuBar())
        return false;
    // Below this a rating page's side panel, with the output pane shown,
    // leaves its lists and grid less room than GTK needs to draw their
    // scrollbars. Set before the layout, so that a smaller stored size grows;
    // the layout holds it to a smaller screen's work area, where the page
    // scrolls instead.
    SetMinSize(FromDIP(LeastSize));
    if (!PaneFrame::CreateLayout())
        return false;

    SetIcon(wxIcon(Images::AppIcon));

    history_ = std::make_unique<wxFileHistory>(HistorySize, CommandIds::FileRecentFirst);
    wxMenu* owner = nullptr;
    if (wxMenuItem* recent = GetMenuBar()->FindItem(CommandIds::FileRecentModels, &owner))
        if (wxMenu* submenu = recent->GetSubMenu())
            history_->UseMenu(submenu);
    // Loading fills the menu that the history uses.
    connections_.LoadFileHistory(*history_);

    bridge_.SetStatusCallback([this](const wxString& text) {
        if (wxStatusBar* bar = GetStatusBar())
            bar->SetStatusText(text, StatusProgressField);
    });
    wxToolTip::SetDelay(1000);

    if (wxHtmlHelpController* help = GetHelpController(); help && settings_) {
        RegisterHelpHandlers();
        help->UseConfig(settings_->GetConfig(), settings_->GetHelpConfigPath());
        // Without an installed book the help window simply opens empty.
        const wxString folder = settings_->GetInstallPath();
        if (!folder.empty()) {
            const wxFileName book(folder, ProductSettingsKeys::HelpBookFile);
            if (book.FileExists())
                help->AddBook(book);
        }
    }
    if (settings_) {
        // An administrator who wonders why the machine-wide setting has no
        // effect finds the reason here.
        const wxString passedOver = settings_->GetPassedOverInstallPath();
        const wxString folder = settings_->GetInstallPath();
        if (!passedOver.empty())
            AddNoticeLine(wxString::Format(_("The machine-wide settings name the installation folder '%s', which does "
                                             "not hold the help book %s; it was passed over for '%s'."),
                                           passedOver, ProductSettingsKeys::HelpBookFile,
                                           folder.empty() ? _("(no installation folder is known)") : folder));
    }

    controller_.SetOutputSink(this);
    controller_.SetFrame(this);
    controller_.SetUndoKeeper(&undoKeeper_);
    controller_.SetTree(tree_);
    controller_.SetNotebook(GetContentNotebook());
    controller_.SetItemIcons(itemIcons_.get());
    UpdateCaption();
    ListLeftWorkingCopies();
    return true;
}

void MainFrame::CreateItemImageList() {
    itemIcons_.reset(CreateItemIconImageList());
}

wxWindow* MainFrame::GetNavigationPage(int index) {
    if (index != 0)
        return nullptr;
    if (!tree_) {
        tree_ = new KZTreeCtrl(GetVerticalSplitter(), GetMenuBar(), 103);
        CreateItemImageList();
        // Bundles, so the tree draws its pictures at the screen's scale.
        tree_->SetImages(CreateItemIconBundles());
    }
    return tree_;
}

int MainFrame::GetContentPageCount() const {
    const wxAuiNotebook* notebook = GetContentNotebook();
    return notebook ? static_cast<int>(notebook->GetPageCount()) : 0;
}

wxWindow* MainFrame::GetContentPage(int index) {
    wxAuiNotebook* notebook = GetContentNotebook();
    if (!notebook || index < 0 || static_cast<size_t>(index) >= notebook->GetPageCount())
        return nullptr;
    return notebook->GetPage(index);
}

wxString MainFrame::GetContentPageLabel(int index) const {
    if (index < 0)
        return wxString();
    const RulerView* editor = controller_.GetEditorAt(static_cast<size_t>(index));
    return editor && editor->GetMeasurement() ? editor->GetMeasurement()->GetName() : wxString();
}

int MainFrame::GetDefaultNavigationWidth() const {
    // "Reference Alternatives" is the longest group name; a rating three
    // levels down needs its indents, expander and icon beside its name.
    const int text = GetTextExtent(wxString(UiTexts::ReferenceAlternatives) + wxS("MMMM")).x;
    const int levels = 3 * FromDIP(20) + FromDIP(16) + FromDIP(12);
    return std::max(PaneFrame::GetDefaultNavigationWidth(), text + levels);
}

wxWindow* MainFrame::GetHeaderWindow() {
    if (!captionBar_)
        captionBar_ = new CaptionBar(this, true);
    return captionBar_;
}

// ---- Opening and closing ----------------------------------------------------

bool MainFrame::OpenModelFile(const wxString& path) {
    return OpenModelFileOutcome(path) == OpenOutcome::Opened;
}

MainFrame::OpenOutcome MainFrame::OpenModelFileOutcome(const wxString& path) {
    const LifecycleGuard busy(*this);
    // Asking about the open model first would be pointless for a file that
    // is not there: say so, and leave the open model as it is.
    if (!path.empty() && !wxFileName::FileExists(path)) {
        wxMessageBox(wxString::Format(_("The model file '%s' could not be opened."), path),
                     ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
        if (history_)
            connections_.RemoveFromHistory(*history_, path);
        return OpenOutcome::Failed;
    }
    // Checked where it lies, so that the open model stays open and nothing
    // is copied for a file that could never open.
    if (!path.empty() && RefuseUnopenableFile(path)) {
        if (history_)
            connections_.RemoveFromHistory(*history_, path);
        return OpenOutcome::Failed;
    }
    if (!CloseModel(true))
        return OpenOutcome::Cancelled;

    model_ = std::make_unique<Model>();
    model_->GetChangeLog().SetEnabled(changeLogSettings_.IsLoggingOn());
    model_->GetChangeLog().SetFolder(changeLogSettings_.GetLogDir());
    model_->GetPermissionChecker().SetLockRequestListener(this);
    model_->GetLoginListeners().AddLoginListener(&bridge_);
    model_->SetBeforeChange([this] { KeepWorkingCopyFollowed(false); });

    // The copy, the reads of the file and the tree: one dialog for the lot,
    // gone before anything asks or tells the user something.
    const wxString opening = path.empty() ? wxString(_("Opening...")) : wxString::Format(_("Opening '%s'..."), path);
    auto progress = std::make_unique<ProgressShower>(this, opening);
    bool copied = false;
    if (path.empty()) {
        copied = modelFile_.NewWorkingCopy();
    } else {
        copied = modelFile_.OpenWorkingCopy(
            path, [&progress](wxFileOffset done, wxFileOffset all) { progress->Update(done, all); });
    }
    const wxString workingPath = modelFile_.GetWorkingPath();
    bool opened = false;
    if (copied && !workingPath.empty())
        opened = model_->Open(workingPath, [&progress] { progress->Pulse(); }) == ModelErrorNone;
    model_->SetPath(modelFile_.GetDisplayPath());
    model_->OpenChangeLog();

    if (opened && tree_) {
        controller_.SetModel(model_.get());
        progress->Pulse();
        tree_->LoadModel(model_.get(), &controller_, true, [&progress] { progress->Pulse(); });
        progress.reset();
        UpdateCaption();
        ShowReadOnlyNotice();
        ShowOpenWarnings();
        return OpenOutcome::Opened;
    }
    progress.reset();
    // A new model without its working copy: no private folder could be made.
    if (copied && !workingPath.empty() && model_->RefusedByFileSystem()) {
        // The copy was made, but its folder refused what the model's first
        // writes put in it: a full temporary folder, say.
        const FileSetError refusal{FileSetFailure::WriteCopy, workingPath, model_->RefusedErrno(),
                                   model_->RefusedReason()};
        model_->SetLastError(ModelErrorNone);
        wxMessageBox(WorkingCopyFailureText(path, refusal), ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
    } else if (copied && !workingPath.empty()) {
        ReportModelError();
    } else {
        // No working copy: the model's store never saw a file, so the reason
        // lies with the copy (the temporary folder, a journal beside the file).
        wxString why = ModelFileFailureText(modelFile_, path, false);
        if (why.empty())
            why = path.empty() ? wxString(_("A new model could not be made: its working copy could not be created."))
                               : wxString::Format(_("The model file '%s' could not be opened."), path);
        wxMessageBox(why, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
    }
    DetachModel();
    modelFile_.Close();
    UpdateCaption();
    if (!path.empty() && history_)
        connections_.RemoveFromHistory(*history_, path);
    return OpenOutcome::Failed;
}

void MainFrame::OpenModel(const wxString& startPath) {
    const wxString last = ReadConfigString(GetDefaultModelKey(), startPath);
    const wxFileName split(last);
    wxString chosen;
    if (ChooseModelFileToOpen(this, chosen, split.GetPath(), split.GetFullName()) && !chosen.empty())
        OpenModelFile(chosen);
}

bool MainFrame::CloseModel(bool ask) {
    const LifecycleGuard busy(*this);
    // A drop, a hand-over or a new model closes this one without a command.
    // A value refused there keeps the model open, as Cancel does.
    if (!KeepTypedValues() && ask)
        return false;
    if (ask && model_ && (model_->IsModified() || AnyRulerModified())) {
        // A hand-over or a drop asks this too, about a model the user may
        // not have in mind: the box names it.
        wxMessageDialog box(this, _("Save changes before closing?"), ProductSettingsKeys::AppTitle,
                            wxYES_NO | wxCANCEL | wxICON_QUESTION);
        box.SetExtendedMessage(
            wxString::Format(_("The model '%s' has changes that are not saved."), modelFile_.GetDisplayPath()));
        const int answer = box.ShowModal();
        if (answer == wxID_CANCEL)
            return false;
        // A save that fails (or a Save As the user cancels) keeps the model
        // open: closing now would throw the work away.
        if (answer == wxID_YES) {
            KeepWorkingCopyFollowed(true);
            if (!SaveRulers() || !SaveModelFile(modelFile_, this))
                return false;
            model_->SetModified(false);
        }
    }
    ReleaseModel(false);
    return true;
}

void MainFrame::ReleaseModel(bool keepWorkingCopy) {
    if (!model_)
        return;

    // A big model takes a while to take apart: once it does, the dialog
    // keeps the windows painted, pulsed between the parts.
    const wxString closing = wxString::Format(_("Closing '%s'..."), modelFile_.GetDisplayPath());
    ProgressShower progress(this, closing);
    if (wxAuiNotebook* notebook = GetContentNotebook())
        notebook->DeleteAllPages();
    // The rulers' names go with the model; the next model's are measured anew.
    LabelWidthCache::Shared().Clear();
    progress.Pulse();
    if (tree_)
        tree_->DeleteAllItems();
    progress.Pulse();

    wxString path = modelFile_.GetUserPath();
    if (!path.empty() && !wxFileName::FileExists(path))
        path.clear();
    if (!path.empty() && history_) {
        history_->AddFileToHistory(path);
        WriteConfigString(GetDefaultModelKey(), path);
        connections_.SaveFileHistory(*history_);
    }

    // The clipboard keeps what was copied from this model after it closes.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Flush();
        wxTheClipboard->Close();
    }
    // The record may point at the model's items.
    undoKeeper_.Clear();
    // What is kept must be the model: a copy whose name another program
    // took is put back first.
    if (keepWorkingCopy)
        KeepWorkingCopyFollowed(true);
    model_->Close();
    progress.Pulse();
    DetachModel();
    ClearOutput();
    UpdateCaption();
    WinToast::CloseAll();
    if (keepWorkingCopy)
        modelFile_.Keep(ModelFile::KeptCopiesFolder());
    else
        modelFile_.Close();
}

void MainFrame::EndKeepingWork() {
    const LifecycleGuard busy(*this);
    // Nothing opens any more: the program is on its way out.
    pendingDrop_.clear();
    replacedDrops_.clear();
    // Nothing can stop the end: a value refused now is left out.
    KeepTypedValues();
    if (model_) {
        // Every ruler that can be written is: one that fails keeps its
        // edits only on screen, which is no reason to lose the others.
        bool unsaved = model_->IsModified();
        for (int i = 0; i < GetContentPageCount(); ++i) {
            RulerView* editor = controller_.GetEditorAt(static_cast<size_t>(i));
            if (editor && editor->IsModified()) {
                unsaved = true;
                SaveRuler(editor);
            }
        }
        // A copy without unsaved work would only be a false alarm at the
        // next start.
        ReleaseModel(unsaved);
    }
    Close(true);
}

void MainFrame::DetachModel() {
    controller_.SetModel(nullptr);
    if (model_) {
        model_->GetLoginListeners().RemoveLoginListener(&bridge_);
        model_->GetPermissionChecker().SetLockRequestListener(nullptr);
        model_.reset();
    }
}

bool MainFrame::SaveModel(bool saveAs) {
    if (!model_)
        return false;
    const LifecycleGuard busy(*this);
    // The file is written even when a ruler cannot be saved; the answer
    // still says that not everything was.
    const bool rulersSaved = SaveRulers();
    // A ruler's write that found the copy no longer reads: the copy is kept
    // and the model reopened, never saved over the user's file.
    if (GivingUpModel())
        return false;
    KeepWorkingCopyFollowed(true);
    const bool saved = saveAs ? SaveModelFileAs(modelFile_, this) : SaveModelFile(modelFile_, this);
    if (!saved)
        return false;
    model_->SetPath(modelFile_.GetDisplayPath());
    model_->SetModified(false);
    UpdateCaption();
    // Saved under another name, the model is no longer read-only.
    CloseReadOnlyNotice();
    return rulersSaved;
}

// ---- The rulers commit step -------------------------------------------------

bool MainFrame::AnyRulerModified() const {
    for (int i = 0; i < GetContentPageCount(); ++i) {
        const RulerView* editor = controller_.GetEditorAt(static_cast<size_t>(i));
        if (editor && editor->IsModified())
            return true;
    }
    return false;
}

bool MainFrame::SaveRuler(RulerView* editor) {
    bool result = editor && editor->GetMeasurement();
    if (!editor)
        return false;
    const bool modified = editor->IsModified();
    // The working copy is about to differ from the user's file.
    if (model_ && modified)
        model_->SetModified(true);
    if (result && modified) {
        result = editor->Save();
        if (result)
            editor->SetModified(false);
        ReportModelError();
    }
    return result;
}

bool MainFrame::SaveRulers() {
    if (!AnyRulerModified())
        return true;
    wxAuiNotebook* notebook = GetContentNotebook();
    for (int i = 0; i < GetContentPageCount(); ++i) {
        if (!SaveRuler(controller_.GetEditorAt(static_cast<size_t>(i)))) {
            if (notebook)
                notebook->SetSelection(static_cast<size_t>(i));
            return false;
        }
    }
    return true;
}

// ---- Caption and output -----------------------------------------------------

void MainFrame::UpdateCaption() {
    if (!captionBar_ || !GetStatusBar() || !tree_)
        return;
    if (model_) {
        captionBar_->SetText(model_->GetName(),
                             ModelFile::IsReadOnly(modelFile_.GetUserPath()) ? _("Read-only") : wxString());
        if (tree_->GetRootItem().IsOk())
            tree_->SetItemText(tree_->GetRootItem(), model_->GetName());
    } else {
        captionBar_->SetText(wxGetTranslation(UiTexts::NoModelOpened), wxString());
        GetStatusBar()->SetStatusText(wxString(), 1);
    }
}

void MainFrame::AddNoticeLine(const wxString& text) {
    PaneFrame::AddOutputLine(wxDateTime::Now().Format(wxS("%c")) + wxS(": ") + text, 0);
}

void MainFrame::ShowOpenWarnings() {
    const wxArrayString& warnings = model_->GetOpenWarnings();
    if (warnings.IsEmpty())
        return;
    // Not change-log lines: they describe the file, not an edit.
    for (const wxString& warning : warnings)
        AddNoticeLine(warning);
    ShowOutputPane(true);
    const int count = static_cast<int>(warnings.GetCount());
    auto* notice = new WinToast(this);
    notice->ShowMessage(_("Model opened with warnings"),
                        wxString::Format(wxPLURAL("The model opened with %d warning. It is listed in the output pane.",
                                                  "The model opened with %d warnings. They are listed in the output "
                                                  "pane.",
                                                  count),
                                         count),
                        wxART_WARNING);
}

namespace {
// The pane's line of a change: after the time, unless it is too long for the
// pane, when it goes in as its tail, never copied whole (a solve's line holds
// every alternative's value).
wxString PaneLine(const wxString& text, const wxString& stamp, bool undoing) {
    wxString line;
    if (text.length() >= PaneFrame::OutputCapacity) {
        line = text.Right(PaneFrame::OutputCapacity);
    } else {
        line.reserve(stamp.length() + text.length() + 9);
        line << stamp << text;
    }
    if (undoing)
        line += wxS(" (Undo)");
    return line;
}
} // namespace

int MainFrame::AddLogLine(const wxString& text, int image) {
    if (text.empty())
        return 0;
    const bool undoing = undoKeeper_.IsUndoing();
    WriteChangeLog(text, undoing);
    return PaneFrame::AddOutputLine(PaneLine(text, wxDateTime::Now().Format(wxS("%c: ")), undoing), image);
}

void MainFrame::AddLogLines(const wxArrayString& texts) {
    const bool undoing = undoKeeper_.IsUndoing();
    if (model_) {
        ModelChangeLog& log = model_->GetChangeLog();
        const bool batch = !log.IsHolding();
        if (batch)
            log.Hold();
        for (const wxString& text : texts)
            if (!text.empty())
                WriteChangeLog(text, undoing);
        if (batch)
            log.ReleaseHeld(true);
    }
    // The lines stand together, at one time; the pane keeps only the last.
    const wxString stamp = wxDateTime::Now().Format(wxS("%c: "));
    wxArrayString lines;
    size_t length = 0;
    for (size_t i = texts.size(); i-- > 0 && length < OutputCapacity;) {
        if (texts[i].empty())
            continue;
        lines.push_back(PaneLine(texts[i], stamp, undoing));
        length += lines.back().length() + 1;
    }
    std::reverse(lines.begin(), lines.end());
    AddOutputLines(lines);
}

void MainFrame::WriteChangeLog(const wxString& text, bool undoing) {
    if (!model_)
        return;
    if (undoing)
        model_->GetChangeLog().Write(text + wxS(" (Undo)"));
    else
        model_->GetChangeLog().Write(text);
}

// ---- Undo, errors and the lock ----------------------------------------------

void MainFrame::ReportModelError() {
    if (!model_)
        return;
    const ModelError error = model_->GetLastError();
    if (error == ModelErrorNone || error == ModelErrorUpgradeAbandoned)
        return;
    // A failure met while the copy is read again (something that loop ran),
    // or once the model is to be opened again from its file: the copy's fate
    // is being decided, or is decided and told, in one box. SQLite took back
    // what this one failed to do.
    if (readingCopyAgain_ || GivingUpModel()) {
        model_->SetLastError(ModelErrorNone);
        return;
    }
    const bool accessError = model_->HasAccessError();
    // Whatever SQLite said (a refused read, write or sync, a file it calls
    // damaged, as it calls one whose read the disk failed), the failure cost
    // only the one change or load, which SQLite took back: the working copy
    // still holds every earlier change, which a reopen from the user's file
    // would throw away. The copy is read again first, as a passing error
    // reads the second time, and for some seconds more while it does not;
    // only a copy that still does not read is let go, and kept for the next
    // start. A model still opening holds no work.
    const bool workingCopy = accessError && controller_.GetModel() == model_.get() && model_->ReadsCopyAgain();
    // Both told now: a failure folded in while the copy is read again
    // clears the model's error.
    const wxString keptText = model_->GetErrorText(false);
    const wxString lostText = workingCopy ? model_->GetErrorText(true) : keptText;
    const Model* model = model_.get();
    const bool copyLost = workingCopy && !ReadsWorkingCopyAgain();
    if (model_.get() != model) {
        if (std::exchange(closeAfterError_, false))
            CallAfter([this] { Close(); });
        return;
    }
    // Cleared before the box, so a report from below this one (the box runs
    // an event loop) does not show the same error again.
    model_->SetLastError(ModelErrorNone);
    model_->ForgetRefusal();
    // The caller may be deep inside the model or the tree (a tree expansion
    // while loading, a controller command): refresh, or close and reopen,
    // only once it has returned, once the box has gone, and only once.
    const bool schedule = accessError && !ModelErrorPending();
    if (accessError) {
        const AfterModelError after = !workingCopy ? AfterModelError::Reopen
                                      : copyLost   ? AfterModelError::ReopenKeepingCopy
                                                   : AfterModelError::Refresh;
        afterModelError_ = std::max(afterModelError_, after);
    }
    wxMessageBox(copyLost ? lostText : keptText, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
    if (schedule)
        CallAfter([this, model] { FinishModelError(model); });
}

bool MainFrame::ReadsWorkingCopyAgain() {
    if (model_->FileStillReads())
        return true;
    // A disk, a cable or a network mount that fails for a moment reads again
    // once it is back; the work in the copy is worth the wait. Drops, the
    // end of the session and further reports wait meanwhile.
    constexpr long kPatienceMs = 5000;
    constexpr long kTryEveryMs = 250;
    constexpr unsigned long kTurnMs = 20;
    const LifecycleGuard busy(*this);
    const Model* model = model_.get();
    readingCopyAgain_ = true;
    ProgressShower progress(this, wxString::Format(_("The working copy '%s' could not be read.  Reading it again..."),
                                                   modelFile_.GetWorkingPath()));
    wxStopWatch watch;
    bool reads = false;
    for (long next = kTryEveryMs;; next += kTryEveryMs) {
        while (watch.Time() < std::min(next, kPatienceMs)) {
            wxMilliSleep(kTurnMs);
            progress.Pulse();
        }
        if (model_.get() != model)
            break;
        reads = model_->FileStillReads([&progress] { progress.Pulse(); });
        if (reads || watch.Time() >= kPatienceMs)
            break;
    }
    readingCopyAgain_ = false;
    return reads;
}

void MainFrame::FinishModelError(const Model* model) {
    {
        // Spans the reopen, so that a drop waiting meanwhile runs after it.
        const LifecycleGuard busy(*this);
        DoAfterModelError(model, std::exchange(afterModelError_, AfterModelError::None));
    }
    if (std::exchange(closeAfterError_, false))
        Close();
}

void MainFrame::DoAfterModelError(const Model* model, AfterModelError after) {
    if (!model_ || model_.get() != model || after == AfterModelError::None)
        return;
    if (after == AfterModelError::Refresh) {
        controller_.RefreshFromStore();
        return;
    }
    const wxString path = modelFile_.GetUserPath();
    for (int i = 0; i < GetContentPageCount(); ++i)
        if (RulerView* editor = controller_.GetEditorAt(static_cast<size_t>(i)))
            editor->SetModified(false);
    if (after == AfterModelError::ReopenKeepingCopy) {
        // The unsaved changes are still in the copy's bytes.
        ReleaseModel(true);
    } else {
        CloseModel(false);
    }
    OpenModelFile(path);
}

DialogResult MainFrame::RunDialog(wxDialog& dialog, DialogResultOf resultOf) {
    wxCHECK_MSG(resultOf, DialogResult::Cancel, wxS("a dialog's results need their mapping"));
    return ReportDialogEnd(resultOf(dialog.ShowModal()));
}

DialogResult MainFrame::ReportDialogEnd(DialogResult result) {
    // Only now that the dialog is gone: an access error closes and reopens
    // the model under it.
    if (result == DialogResult::ModelError)
        ReportModelError();
    return result;
}

bool MainFrame::RequestExclusiveLock() {
    if (!model_)
        return false;
    if (model_->IsLockedExclusive())
        return true;
    const bool locked = model_->SetLockMode(true) == ModelErrorNone;
    const wxString message = locked ? _("This model has been locked to enable exclusive access and to allow editing of "
                                        "shared items. Other users will not be able to access the model until this "
                                        "session is closed.")
                                    : model_->GetErrorText();
    model_->SetLastError(ModelErrorNone);
    auto* notice = new WinToast(this);
    if (locked)
        notice->ShowMessage(_("Model locked"), message, wxART_INFORMATION);
    else
        notice->ShowMessage(_("Other users are accessing this model"), message, wxART_ERROR);
    const bool result = locked && controller_.RefreshFromStore();
    UpdateCaption();
    return result;
}

// ---- Dropped files ----------------------------------------------------------

MainFrame::LifecycleGuard::LifecycleGuard(MainFrame& frame) : frame_(frame) {
    ++frame_.lifecycleDepth_;
}

MainFrame::LifecycleGuard::~LifecycleGuard() {
    if (--frame_.lifecycleDepth_ == 0 && !frame_.pendingDrop_.empty())
        frame_.CallAfter(&MainFrame::RunPendingDrop);
}

bool MainFrame::IsBusy() const {
    return lifecycleDepth_ > 0 || ModelErrorPending() || (modalWatch_ && modalWatch_->Any());
}

void MainFrame::OpenDroppedFiles(const wxArrayString& files) {
    if (files.size() != 1 || IsBeingDeleted())
        return;
    const wxFileName file(files[0]);
    // A copy that a logout kept or a killed run left is a model file too.
    if ((file.GetExt() != wxS("orvex") && !ModelFile::IsWorkingCopyName(file.GetFullName())) || !file.FileExists())
        return;
    // The open model's own working copy goes when the model closes.
    if (model_ && IsSameFile(file.GetFullPath(), modelFile_.GetWorkingPath()))
        return;
    // Replacing the model under an open dialog, pop-up menu or progress
    // dialog (each runs the event loop from inside code that still holds
    // the model), or in the middle of an open, close or save, would pull
    // the model away from that code: the drop waits until that is over, and
    // only the latest one waits.
    if (IsBusy()) {
        const wxString path = file.GetFullPath();
        if (!pendingDrop_.empty() && pendingDrop_ != path)
            replacedDrops_.Add(pendingDrop_);
        pendingDrop_ = path;
        return;
    }
    const wxString open = modelFile_.GetUserPath();
    if (model_ && !open.empty() && IsSameFile(file.GetFullPath(), open))
        return;
    OpenModelFile(file.GetFullPath());
}

void MainFrame::RunPendingDrop() {
    if (pendingDrop_.empty() || IsBusy() || IsBeingDeleted())
        return;
    const wxString path = std::exchange(pendingDrop_, wxString());
    wxArrayString replaced;
    replaced.swap(replacedDrops_);
    OpenDroppedFiles(wxArrayString(1, &path));
    // After the open, which empties the output pane.
    for (const wxString& earlier : replaced)
        AddNoticeLine(wxString::Format(
            _("The model file '%s' was not opened: '%s' came after it while Orvex was busy."), earlier, path));
}
