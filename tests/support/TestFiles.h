// Files and locales for tests: fresh paths in the test's folder, raw bytes,
// and a desktop locale with a decimal comma.
#pragma once

#include "TestEnvironment.h"

#include <wx/arrstr.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace testfiles {

/// A path in the test's temporary folder; the file does not exist yet.
inline wxString NewPath(const wxString& name = wxS("model.orvex")) {
    const wxString path = testenv::TempDir() + wxS("/") + name;
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
    return path;
}

/// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const wxString& path) {
    wxFFile file(path, wxS("rb"));
    std::string bytes;
    if (file.IsOpened()) {
        bytes.resize(static_cast<size_t>(file.Length()));
        file.Read(&bytes[0], bytes.size());
    }
    return bytes;
}

inline void WriteBytes(const wxString& path, const std::string& bytes) {
    wxFFile file(path, wxS("wb"));
    file.Write(bytes.data(), bytes.size());
}

/// Switches the process to a locale whose decimal separator is a comma,
/// building one in the test's folder when the system has none installed.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        active_ = Try();
        if (!active_) {
            const wxString dir = testenv::TempDir() + wxS("/locales");
            wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            wxArrayString out, err;
            wxExecute(wxS("localedef -i de_DE -f UTF-8 \"") + dir + wxS("/de_DE.UTF-8\""), out, err, wxEXEC_SYNC);
            setenv("LOCPATH", dir.utf8_str(), 1);
            active_ = Try();
        }
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool IsActive() const { return active_; }

private:
    static bool Try() {
        return std::setlocale(LC_ALL, "de_DE.UTF-8") && wxString::Format(wxS("%.1f"), 0.5) == wxS("0,5");
    }
    bool active_ = false;
};

} // namespace testfiles
