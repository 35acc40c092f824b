// The per-model change log and the two user settings behind it.
#pragma once

#include <wx/ffile.h>
#include <wx/string.h>

class RegistrySettings;

/// A text file named after the model in the change-log folder, to which one
/// dated line is appended per change. Nothing is shown to the user: a
/// missing folder only makes the log silent.
class ModelChangeLog {
public:
    /// Logging off, no names, no folder, no file.
    ModelChangeLog();
    /// Keeps the three texts; logging stays off and no file is opened.
    ModelChangeLog(const wxString& userName, const wxString& modelName, const wxString& folder);
    /// Flushes and closes an open file.
    virtual ~ModelChangeLog();

    ModelChangeLog(const ModelChangeLog&) = delete;
    ModelChangeLog& operator=(const ModelChangeLog&) = delete;

    /// With logging on: an empty argument keeps the stored text, an open
    /// file is closed, and the log file is opened for appending. False with
    /// logging off (nothing changes then), without a folder, or when the
    /// file cannot be opened.
    bool Open(const wxString& userName, const wxString& modelName, const wxString& folder);
    /// Appends "<date> (<user>): <text>" and CR LF, then flushes; only with
    /// logging on and a file open. Failures are ignored.
    void Write(const wxString& text);
    /// Flushes and closes an open file; true when none is open.
    bool Close();
    /// Keeps the lines written from now on in memory until ReleaseHeld: a
    /// change that may still be taken back as a whole is logged only once it
    /// stands.
    void Hold();
    /// Appends the held lines (keep) or drops them (the change was taken
    /// back), and writes straight through again.
    void ReleaseHeld(bool keep);
    bool IsHolding() const { return holding_; }

    /// Only sets the flag; the file stays as it is.
    void SetEnabled(bool on) { enabled_ = on; }
    /// Only stores the folder; an open file stays open.
    void SetFolder(const wxString& folder) { folder_ = folder; }
    void SetUserName(const wxString& name) { userName_ = name; }
    /// Stores the name and reopens an enabled log under it.
    void SetModelName(const wxString& name);

    /// The log file's full path when its folder exists, else empty, whether
    /// or not logging is on.
    wxString GetFilePath() const;
    bool IsEnabled() const { return enabled_; }
    wxString GetUserName() const { return userName_; }
    wxString GetModelName() const { return modelName_; }
    wxString GetFolder() const { return folder_; }
    bool IsOpen() const { return file_.IsOpened(); }

    /// Folder + model name + ".log" when that names a file in an existing
    /// folder; otherwise path is emptied and the answer is false.
    bool MakeFilePath(wxString& path) const;

private:
    bool enabled_ = false;
    wxString userName_;
    wxString modelName_;
    wxString folder_;
    wxFFile file_;
    bool holding_ = false;
    wxString held_;
};

/// Logging on or off and the change-log folder, kept in the per-user
/// settings ("Settings/Options": "LoggingOn", "LogDir").
class ChangeLogSettings {
public:
    /// Logging off, no settings store, the default folder (not created).
    ChangeLogSettings();

    ChangeLogSettings(const ChangeLogSettings&) = delete;
    ChangeLogSettings& operator=(const ChangeLogSettings&) = delete;

    /// The documents folder followed by "/<application title> Logs".
    static wxString DefaultLogDir();

    /// Keeps the store (not owned; null drops it) and reads both values
    /// from it. Only when both are present are they applied.
    void Load(RegistrySettings* settings);
    /// Reads again through the kept store; true when both values were read.
    bool Reload();
    /// Writes "LoggingOn" and then, only when that worked, "LogDir".
    bool Save();

    /// Stores the folder in its full form with a trailing separator; with
    /// create, makes it and its missing parents. A failed creation is not
    /// reported: the log simply stays silent.
    void SetLogDir(const wxString& folder, bool create);
    wxString GetLogDir() const { return logDir_; }
    bool IsLoggingOn() const { return loggingOn_; }
    void SetLoggingOn(bool on) { loggingOn_ = on; }
    RegistrySettings* GetSettings() const { return settings_; }

private:
    bool loggingOn_ = false;
    wxString logDir_;
    RegistrySettings* settings_ = nullptr;
};
