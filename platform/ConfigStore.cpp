#include "platform/ConfigStore.h"

#include "platform/UserFolders.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/arrstr.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

namespace {

wxString EnvOr(const wxString& name, const wxString& fallback) {
    wxString value;
    if (wxGetEnv(name, &value) && !value.empty())
        return value;
    return fallback;
}

wxString FileIn(const wxString& dir, const wxString& vendor, const wxString& app) {
    wxFileName fn(dir, app + wxS(".conf"));
    fn.AppendDir(vendor);
    return fn.GetFullPath();
}

} // namespace

namespace ConfigStore {

wxString UserFilePath(const wxString& vendor, const wxString& app) {
    return FileIn(UserFolders::Base(wxS("XDG_CONFIG_HOME"), wxS(".config")), vendor, app);
}

wxString MachineFilePath(const wxString& vendor, const wxString& app) {
    // Desktops put folders of their own in front (KDE's kdedefaults,
    // Ubuntu's xdg-ubuntu), so the file may be in any of them; relative
    // entries are not valid there and are skipped.
    wxString first;
    for (const wxString& dir : wxSplit(EnvOr(wxS("XDG_CONFIG_DIRS"), wxS("/etc/xdg")), wxS(':'), 0)) {
        if (dir.empty() || !wxFileName(dir, wxString()).IsAbsolute())
            continue;
        const wxString path = FileIn(dir, vendor, app);
        if (wxFileName::FileExists(path))
            return path;
        if (first.empty())
            first = path;
    }
    return first.empty() ? FileIn(wxS("/etc/xdg"), vendor, app) : first;
}

wxFileConfig* CreateUserStore(const wxString& vendor, const wxString& app) {
    const wxString path = UserFilePath(vendor, app);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    // The store unescapes what it reads, so it must escape what it writes:
    // a path may hold a backslash or even a line break.
    return new wxFileConfig(app, vendor, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

wxFileConfig* OpenMachineStore(const wxString& vendor, const wxString& app) {
    const wxString path = MachineFilePath(vendor, app);
    if (!wxFileName::FileExists(path))
        return nullptr;
    wxFileInputStream in(path);
    if (!in.IsOk())
        return nullptr;
    return new wxFileConfig(in);
}

} // namespace ConfigStore
