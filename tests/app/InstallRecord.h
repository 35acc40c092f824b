// The installer's record of where Orvex lives, as the tests that start the
// whole application set it up.
#pragma once

#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"

#include "TestEnvironment.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/textfile.h>

namespace apptest {

/// Makes an installation folder in the test's root and records it in the
/// machine-wide store; its path goes to *folder. False when any step fails.
inline bool RecordInstallFolder(wxString* folder) {
    const wxString install = testenv::Root() + wxS("/Orvex install");
    if (folder)
        *folder = install;
    if (!wxFileName::Mkdir(install, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;
    // The record counts only where the folder holds the help book.
    if (!wxCopyFile(wxString::FromUTF8(ORVEX_HELP_BOOK), install + wxS("/Orvex.htb")))
        return false;
    const wxString path = ConfigStore::MachineFilePath(ProductSettingsKeys::VendorName, ProductSettingsKeys::AppName);
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // A child run of a scenario finds its parent's record.
    wxTextFile file(path);
    if (!(file.Exists() ? file.Open() : file.Create()))
        return false;
    file.Clear();
    file.AddLine(wxS("[3.7.0/Regular]"));
    file.AddLine(wxS("Install Path=") + install);
    return file.Write();
}

} // namespace apptest
