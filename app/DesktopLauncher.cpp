#include "app/DesktopLauncher.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

namespace {

/// Waits for the launcher's exit status; owns itself until the process ends.
class LaunchWatch : public wxProcess {
public:
    explicit LaunchWatch(std::function<void()> onFailure) : onFailure_(std::move(onFailure)) {}

    void OnTerminate(int, int status) override {
        // A missing xdg-open shows up here too: the child ends with a
        // failure status when it cannot run the program.
        if (status != 0 && onFailure_)
            onFailure_();
        delete this;
    }

private:
    std::function<void()> onFailure_;
};

} // namespace

bool LaunchWithDesktop(const wxString& path, std::function<void()> onFailure) {
    if (path.empty())
        return false;
    // The path is one argument whatever it holds: blanks and quotes in it
    // never split it into more words.
    const wxScopedCharBuffer file = path.fn_str();
    const char* const argv[] = {"xdg-open", file.data(), nullptr};
    wxLogNull quiet;
    auto* watch = new LaunchWatch(std::move(onFailure));
    if (wxExecute(argv, wxEXEC_ASYNC, watch) > 0)
        return true;
    delete watch;
    return false;
}

wxString DescribeLaunchFailure(const wxString& path) {
    const wxFileName name(path);
    return wxString::Format(_("\"%s\" could not be opened with the desktop's default application (xdg-open, "
                              "Debian package xdg-utils).\n\nThe file is in the folder:\n%s"),
                            name.GetFullName(), name.GetPath());
}
