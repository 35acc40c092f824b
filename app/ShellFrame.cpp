/*
 * Builds the main window on top of PaneFrame, with the caption bar as header and both panes as
 * empty notebooks. After the base layout is built, the help controller gets the settings'
 * configuration and, if the installation folder holds it, the help book. Archive and image
 * handlers are registered first, so the zipped book and its pictures can be read.
 */
#include "app/ShellFrame.h"

#include "app/CaptionBar.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>

namespace {
// The help book is a zip archive with pictures inside.
void RegisterHelpHandlers() {
    // The flag keeps a second frame from adding the handlers again, so each is added once per
    // process.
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
} // namespace

ShellFrame::ShellFrame(RegistrySettings* settings) : settings_(settings) {
    if (settings_)
        SetInstallFolder(settings_->GetInstallPath());
    CreateLayout();
}

wxWindow* ShellFrame::GetHeaderWindow() {
    // Created on the first call; later calls return the same bar.
    if (!captionBar_)
        captionBar_ = new CaptionBar(this, true);
    return captionBar_;
}

bool ShellFrame::CreateLayout() {
    if (!PaneFrame::CreateLayout())
        return false;
    wxHtmlHelpController* help = GetHelpController();
    // Without settings the frame still counts as built, but help has neither configuration nor
    // book.
    if (!help || !settings_)
        return true;
    RegisterHelpHandlers();
    help->UseConfig(settings_->GetConfig(), settings_->GetHelpConfigPath());
    // Without an installed book the help window simply opens empty.
    const wxString folder = settings_->GetInstallPath();
    if (!folder.empty()) {
        const wxFileName book(folder, ProductSettingsKeys::HelpBookFile);
        if (book.FileExists())
            help->AddBook(book);
    }
    return true;
}
