// MainFrame: construction, the panes, the model's lifecycle, the rulers
// commit step and the frame's side of the output sink and the lock request.
// The commands are in MainFrameCommands.cpp, their enabling in
// MainFrameEnabling.cpp.
#include "app/MainFrame.h"

#include "app/CaptionBar.h"
#include "app/CommandIds.h"
#include "app/MainWindowTexts.h"
#include "app/MenuBar.h"
#include "dialogs/ModelFileDialogs.h"
#include "dialogs/WinToast.h"
#include "model/Model.h"
#include "platform/ConfigAccess.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"
#include "rc/graphics/Images.h"
#include "storage/ConnectionSettings.h"
#include "views/ItemIcons.h"
#include "views/KZTreeCtrl.h"
#include "views/RulerView.h"
#include "views/TreeNodeData.h"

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
#include <wx/tooltip.h>

#include <algorithm>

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
constexpr int StatusProgressField = 2;
} // namespace

MainFrame::MainFrame(RegistrySettings* settings) : settings_(settings) {
    changeLogSettings_.Load(settings_);
    connections_.SetConfig(settings_ ? settings_->GetConfig() : nullptr);
    if (settings_)
        SetInstallFolder(settings_->GetInstallPath());
    Init();
    DragAcceptFiles(true);
    modalWatch_ = std::make_unique<ModalWatch>(this);
}

MainFrame::~MainFrame() {
    modalWatch_.reset();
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
    if (!PaneFrame::CreateLayout())
        return false;

    SetIcon(wxIcon(Images::AppIcon));

    history_ = std::make_unique<wxFileHistory>(HistorySize, CommandIds::FileRecentFirst);
    wxMenu* owner = nullptr;
    if (wxMenuItem* recent = GetMenuBar()->FindItem(CommandIds::FileRecentModels, &owner))
        if (wxMenu* submenu = recent->GetSubMenu())
            history_->UseMenu(submenu);
    connections_.LoadFileHistory(*history_);
    history_->AddFilesToMenu();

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

    controller_.SetOutputSink(this);
    controller_.SetFrame(this);
    controller_.SetUndoKeeper(&undoKeeper_);
    controller_.SetTree(tree_);
    controller_.SetNotebook(GetContentNotebook());
    controller_.SetItemIcons(itemIcons_.get());
    UpdateCaption();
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
    // Asking about the open model first would be pointless for a file that
    // is not there: say so, and leave the open model as it is.
    if (!path.empty() && !wxFileName::FileExists(path)) {
        wxMessageBox(wxString::Format(_("The model file '%s' could not be opened."), path),
                     ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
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

    const bool copied = path.empty() ? modelFile_.NewWorkingCopy() : modelFile_.OpenWorkingCopy(path);
    const wxString workingPath = modelFile_.GetWorkingPath();
    bool opened = false;
    if (copied && !workingPath.empty())
        opened = model_->Open(workingPath) == ModelErrorNone;
    model_->SetPath(modelFile_.GetDisplayPath());
    model_->OpenChangeLog();

    if (opened && tree_) {
        controller_.SetModel(model_.get());
        tree_->LoadModel(model_.get(), &controller_);
        UpdateCaption();
        return OpenOutcome::Opened;
    }
    ReportModelError();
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
    if (ask && model_ && (model_->IsModified() || AnyRulerModified())) {
        const int answer = wxMessageBox(_("Save changes before closing?"), ProductSettingsKeys::AppTitle,
                                        wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        if (answer == wxCANCEL)
            return false;
        // A save that fails (or a Save As the user cancels) keeps the model
        // open: closing now would throw the work away.
        if (answer == wxYES) {
            if (!SaveRulers() || !SaveModelFile(modelFile_, this))
                return false;
            model_->SetModified(false);
        }
    }
    if (!model_)
        return true;

    if (wxAuiNotebook* notebook = GetContentNotebook())
        notebook->DeleteAllPages();
    if (tree_)
        tree_->DeleteAllItems();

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
    model_->Close();
    DetachModel();
    ClearOutput();
    UpdateCaption();
    WinToast::CloseAll();
    modelFile_.Close();
    return true;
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
    // The file is written even when a ruler cannot be saved; the answer
    // still says that not everything was.
    const bool rulersSaved = SaveRulers();
    const bool saved = saveAs ? SaveModelFileAs(modelFile_, this) : SaveModelFile(modelFile_, this);
    if (!saved)
        return false;
    model_->SetPath(modelFile_.GetDisplayPath());
    model_->SetModified(false);
    UpdateCaption();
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
        captionBar_->SetText(model_->GetName(), wxString());
        if (tree_->GetRootItem().IsOk())
            tree_->SetItemText(tree_->GetRootItem(), model_->GetName());
    } else {
        captionBar_->SetText(wxGetTranslation(UiTexts::NoModelOpened), wxString());
        GetStatusBar()->SetStatusText(wxString(), 1);
    }
}

int MainFrame::AddLogLine(const wxString& text, int image) {
    if (text.empty())
        return 0;
    wxString line = text;
    if (undoKeeper_.IsUndoing())
        line += wxS(" (Undo)");
    if (model_)
        model_->GetChangeLog().Write(line);
    return PaneFrame::AddOutputLine(wxDateTime::Now().Format(wxS("%c")) + wxS(": ") + line, image);
}

// ---- Undo, errors and the lock ----------------------------------------------

void MainFrame::ReportModelError() {
    if (!model_)
        return;
    const ModelError error = model_->GetLastError();
    if (error == ModelErrorNone || error == ModelErrorUpgradeAbandoned)
        return;
    const bool accessError = model_->HasAccessError();
    const wxString text = model_->GetErrorText();
    // Cleared before the box, so a report from below this one (the box runs
    // an event loop) does not show the same error again.
    model_->SetLastError(ModelErrorNone);
    wxMessageBox(text, ProductSettingsKeys::AppTitle, wxOK | wxICON_ERROR, this);
    if (!accessError || reopenPending_)
        return;
    // The caller may be deep inside the model or the tree (a tree expansion
    // while loading, a controller command): close and reopen only once it
    // has returned, and only once.
    reopenPending_ = true;
    CallAfter([this] {
        reopenPending_ = false;
        if (!model_)
            return;
        const wxString path = modelFile_.GetUserPath();
        for (int i = 0; i < GetContentPageCount(); ++i)
            if (RulerView* editor = controller_.GetEditorAt(static_cast<size_t>(i)))
                editor->SetModified(false);
        CloseModel(false);
        OpenModelFile(path);
    });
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

int MainFrame::ModalWatch::Enter(wxDialog* dialog) {
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const wxWeakRef<wxDialog>& d) { return !d; }),
                open_.end());
    open_.emplace_back(dialog);
    return wxID_NONE;
}

void MainFrame::ModalWatch::Exit(wxDialog* dialog) {
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [dialog](const wxWeakRef<wxDialog>& d) { return !d || d.get() == dialog; }),
                open_.end());
    if (!Any() && !frame_->pendingDrop_.empty())
        frame_->CallAfter(&MainFrame::RunPendingDrop);
}

bool MainFrame::ModalWatch::Any() const {
    for (const wxWeakRef<wxDialog>& dialog : open_)
        if (dialog && dialog->IsModal())
            return true;
    return false;
}

void MainFrame::OpenDroppedFiles(const wxArrayString& files) {
    // Replacing the model under an open dialog would pull its items away
    // from under it: hold the drop until the dialog has gone.
    if (modalWatch_ && modalWatch_->Any()) {
        pendingDrop_ = files;
        return;
    }
    if (files.size() != 1)
        return;
    const wxFileName file(files[0]);
    if (file.GetExt() != wxS("orvex") || !file.FileExists())
        return;
    const wxString open = modelFile_.GetUserPath();
    if (model_ && !open.empty() && file.SameAs(wxFileName(open)))
        return;
    OpenModelFile(file.GetFullPath());
}

void MainFrame::RunPendingDrop() {
    if (pendingDrop_.empty() || (modalWatch_ && modalWatch_->Any()))
        return;
    wxArrayString files;
    files.swap(pendingDrop_);
    OpenDroppedFiles(files);
}
