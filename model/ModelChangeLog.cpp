/*
 * Appends dated change lines to a per-model text file and keeps the two per-user settings behind
 * it. Open builds the path from folder and model name and opens it for appending, but only while
 * logging is enabled. Write stamps each line with the time and user and strips control characters,
 * then either holds the line in memory or writes and flushes it. Hold and ReleaseHeld bracket a
 * change that may be taken back, so its lines reach the file only if it stands. ChangeLogSettings
 * reads and writes the logging flag and folder through a RegistrySettings store.
 */
#include "model/ModelChangeLog.h"

#include "model/ModelTexts.h"
#include "platform/ProductSettingsKeys.h"
#include "platform/RegistrySettings.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

// A name or message must not be able to start a line of its own in the log,
// or one change could pass for several. Line and paragraph separators count
// as control characters here too.
wxString WithoutControlCharacters(const wxString& text) {
    wxString kept;
    kept.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 code = static_cast<wxUint32>(*it);
        // Drops C0 controls below 0x20 (tab, CR and LF included), DEL and the C1 block up to 0x9F,
        // plus U+2028 and U+2029; for example "a\nb" becomes "ab".
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
        if (!control)
            kept += *it;
    }
    return kept;
}

} // namespace

// ---- ModelChangeLog ----

ModelChangeLog::ModelChangeLog() = default;

ModelChangeLog::ModelChangeLog(const wxString& userName, const wxString& modelName, const wxString& folder)
    : userName_(userName), modelName_(modelName), folder_(folder) {}

ModelChangeLog::~ModelChangeLog() {
    Close();
}

bool ModelChangeLog::Open(const wxString& userName, const wxString& modelName, const wxString& folder) {
    if (!enabled_)
        return false;
    if (!userName.empty())
        userName_ = userName;
    if (!modelName.empty())
        modelName_ = modelName;
    if (!folder.empty())
        folder_ = folder;
    // Closing first means a reopen under a new name never keeps the previous file open.
    Close();
    wxString path;
    if (!MakeFilePath(path))
        return false;
    return file_.Open(path, wxS("a"));
}

void ModelChangeLog::Write(const wxString& text) {
    if (!enabled_ || !file_.IsOpened())
        return;
    // The user name is filtered as well, since it sits on the same line as the text.
    const wxString line = wxDateTime::Now().Format(wxS("%c")) + wxS(" (") + WithoutControlCharacters(userName_) +
                          wxS("): ") + WithoutControlCharacters(text) + wxS("\r\n");
    // A held line keeps the timestamp of when it was written, not of its release.
    if (holding_) {
        held_ += line;
        return;
    }
    // A failed write is dropped silently, with no flush.
    if (file_.Write(line, wxConvUTF8))
        file_.Flush();
}

void ModelChangeLog::Hold() {
    holding_ = true;
}

void ModelChangeLog::ReleaseHeld(bool keep) {
    holding_ = false;
    wxString lines;
    // The swap empties the held lines even when they are dropped or no file is open, so they never
    // reach a later change's output.
    lines.swap(held_);
    if (keep && !lines.empty() && file_.IsOpened() && file_.Write(lines, wxConvUTF8))
        file_.Flush();
}

bool ModelChangeLog::Close() {
    if (!file_.IsOpened())
        return true;
    // Close still runs when the flush fails; both results decide the answer.
    const bool flushed = file_.Flush();
    return file_.Close() && flushed;
}

void ModelChangeLog::SetModelName(const wxString& name) {
    modelName_ = name;
    // Empty arguments keep the stored user and folder. With logging off, Open returns before
    // closing, so an open file stays as it was.
    Open(wxString(), wxString(), wxString());
}

wxString ModelChangeLog::GetFilePath() const {
    wxString path;
    MakeFilePath(path);
    return path;
}

bool ModelChangeLog::MakeFilePath(wxString& path) const {
    path.clear();
    if (folder_.empty() || modelName_.empty())
        return false;
    const wxFileName name(folder_, modelName_, UiTexts::LogExtension);
    // The folder must already exist; only SetLogDir with create makes it.
    if (!name.IsOk() || !wxFileName::DirExists(name.GetPath(wxPATH_GET_VOLUME)))
        return false;
    path = name.GetFullPath();
    return true;
}

// ---- ChangeLogSettings ----

ChangeLogSettings::ChangeLogSettings() {
    SetLogDir(DefaultLogDir(), false);
}

wxString ChangeLogSettings::DefaultLogDir() {
    return wxStandardPaths::Get().GetDocumentsDir() + wxS("/") + ProductSettingsKeys::AppTitle + wxS(" Logs");
}

void ChangeLogSettings::Load(RegistrySettings* settings) {
    settings_ = settings;
    if (settings_)
        Reload();
}

bool ChangeLogSettings::Reload() {
    if (!settings_)
        return false;
    long loggingOn = 0;
    wxString folder;
    // Nothing is applied unless both values are read; otherwise the flag and folder keep their
    // current values.
    if (!settings_->ReadLong(RegistrySettings::UserScope, ProductSettingsKeys::OptionsGroup,
                             ProductSettingsKeys::LoggingOnValue, loggingOn) ||
        !settings_->ReadString(RegistrySettings::UserScope, ProductSettingsKeys::OptionsGroup,
                               ProductSettingsKeys::LogDirValue, folder))
        return false;
    loggingOn_ = loggingOn != 0;
    SetLogDir(folder, true);
    return true;
}

bool ChangeLogSettings::Save() {
    if (!settings_)
        return false;
    if (!settings_->WriteLong(RegistrySettings::UserScope, ProductSettingsKeys::OptionsGroup,
                              ProductSettingsKeys::LoggingOnValue, loggingOn_ ? 1 : 0))
        return false;
    return settings_->WriteString(RegistrySettings::UserScope, ProductSettingsKeys::OptionsGroup,
                                  ProductSettingsKeys::LogDirValue, logDir_);
}

void ChangeLogSettings::SetLogDir(const wxString& folder, bool create) {
    wxFileName name = wxFileName::DirName(folder);
    name.MakeAbsolute();
    logDir_ = name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (create && !name.DirExists()) {
        // Silences wx error messages from Mkdir; a failed creation is ignored.
        wxLogNull quiet;
        name.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
}
