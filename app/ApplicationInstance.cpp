// Start-up refused while the administration tool or another copy runs, and
// the hand-over of the named model file to the copy that runs.
#include "app/Application.h"
#include "platform/ToolkitFunction.h"

#include "app/MainFrame.h"
#include "platform/InstanceHandOver.h"
#include "platform/ProductSettingsKeys.h"
#include "storage/DatabaseFileSet.h"

#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/weakref.h>

bool CheckRunningInstance(wxSingleInstanceChecker* checker) {
    // Nothing flashes: only the group edition's window would, and that
    // program is not part of this system. Opening a handed-over file is
    // the visible effect.
    return checker && checker->IsAnotherRunning();
}

namespace {

/// The lock file of a single-instance name in the per-user folder; the
/// toolkit's own default (the home folder) when there is none.
std::unique_ptr<wxSingleInstanceChecker> MakeChecker(const wxString& name, const wxString& folder) {
    auto checker = std::make_unique<wxSingleInstanceChecker>();
    wxLogNull quiet; // a lock that cannot be taken is the same as none
    if (!checker->Create(name, folder))
        return nullptr;
    return checker;
}

} // namespace

bool Application::CheckAdminToolRunning() {
    const wxString message = _("Please exit Orvex Administration before running %s.");
    const auto admin = MakeChecker(ProductSettingsKeys::AdminInstanceCheckerName, InstanceFolder());
    const bool running = CheckRunningInstance(admin.get());
    if (running)
        wxMessageBox(wxString::Format(message, ProductSettingsKeys::AppName), ProductSettingsKeys::AppName,
                     wxOK | wxICON_ERROR, nullptr);
    return running;
}

bool Application::IsAnotherInstanceRunning() {
    instanceChecker_ = MakeChecker(ProductSettingsKeys::InstanceCheckerName, InstanceFolder());
    return CheckRunningInstance(instanceChecker_.get());
}

bool Application::ForwardFileToInstance() {
    const wxString folder = InstanceFolder();
    if (folder.empty())
        return false;
    // The start-up options made the path absolute against the launch folder.
    // It is resolved here, by this process: the running copy's working
    // folder and /proc/self are its own, and a ".." after a link is where
    // that link leads, which a comparison of the text there would not see.
    const wxString path = startupOptions_.GetStartupModelPath();
    const wxString real = path.empty() ? wxString() : DatabaseFileSet(path).GetRealPath();
    const InstanceHandOver::HandOverResult result =
        InstanceHandOver::SendRequest(InstanceHandOver::SocketPath(folder), real.empty() ? path : real);
    // A copy that holds the name but took nothing (still starting, or not
    // answering in time) would otherwise lose the file without a word.
    const bool untaken =
        result == InstanceHandOver::HandOverResult::NoServer || result == InstanceHandOver::HandOverResult::NoAnswer;
    if (untaken && !path.empty() && instanceChecker_)
        wxMessageBox(wxString::Format(_("Orvex is busy and did not take the model file '%s'. Please try again in a "
                                        "moment."),
                                      path),
                     ProductSettingsKeys::AppName, wxOK | wxICON_WARNING, nullptr);
    return result == InstanceHandOver::HandOverResult::Delivered;
}

void Application::CompleteStartupNotification() {
    // GTK took the launcher's DESKTOP_STARTUP_ID when it started and sends
    // its "remove" message on the display.
    using Notify = void (*)();
    using DefaultDisplay = void* (*)();
    using Flush = void (*)(void*);
    const auto notify = FindToolkitFunction<Notify>("gdk_notify_startup_complete");
    const auto display = FindToolkitFunction<DefaultDisplay>("gdk_display_get_default");
    const auto flush = FindToolkitFunction<Flush>("gdk_display_flush");
    if (!notify)
        return;
    notify();
    // The process ends next: the message must be on its way first.
    if (display && flush)
        if (void* open = display())
            flush(open);
}

void Application::ListenForOtherInstances() {
    const wxString folder = InstanceFolder();
    if (folder.empty() || !instanceChecker_ || !mainFrame_)
        return;
    // A handed-over file is a file dropped on the window, and waits as one
    // while a modal dialog is open; it goes nowhere once the window is gone.
    wxWeakRef<MainFrame> frame(mainFrame_);
    instanceServer_ = std::make_unique<InstanceServer>([frame](const wxString& path) {
        if (frame)
            frame->OpenDroppedFiles(wxArrayString(1, &path));
    });
    if (!instanceServer_->Listen(InstanceHandOver::SocketPath(folder)))
        instanceServer_.reset();
}

wxString Application::InstanceFolder() {
    if (!instanceFolderKnown_) {
        instanceFolder_ = InstanceHandOver::RuntimeFolder();
        instanceFolderKnown_ = true;
    }
    return instanceFolder_;
}
