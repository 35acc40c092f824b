/*
 * Opens a file in the desktop's default application by calling GIO functions looked up at run time
 * in the running process, and builds the message shown when that fails. A Gio table, built once on
 * first use, holds the four looked-up pointers. LaunchWithDesktop checks that table, turns the
 * absolute path into a file URI, launches that URI, and frees each string and error record GIO
 * hands back. TakeMessage turns a GLib error record into text and frees it.
 */
#include "app/DesktopLauncher.h"

#include "platform/ToolkitFunction.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <cstdint>

namespace {

// GLib's error record; its layout is part of GLib's stable interface.
struct GioError {
    std::uint32_t domain;
    int code;
    char* message;
};

using FilenameToUri = char* (*)(const char* filename, const char* hostname, GioError** error);
using LaunchDefaultForUri = int (*)(const char* uri, void* context, GioError** error);
using ErrorFree = void (*)(GioError* error);
using Free = void (*)(void* memory);

/// GIO's calls, looked up in the process.
struct Gio {
    Gio()
        : filenameToUri(FindToolkitFunction<FilenameToUri>("g_filename_to_uri")),
          launch(FindToolkitFunction<LaunchDefaultForUri>("g_app_info_launch_default_for_uri")),
          errorFree(FindToolkitFunction<ErrorFree>("g_error_free")), free(FindToolkitFunction<Free>("g_free")) {}
    bool Usable() const { return filenameToUri && launch && errorFree && free; }

    FilenameToUri filenameToUri;
    LaunchDefaultForUri launch;
    ErrorFree errorFree;
    Free free;
};

/// Takes the error's text and frees the record.
wxString TakeMessage(const Gio& gio, GioError* error) {
    if (!error)
        return _("The desktop gave no reason.");
    // A record with no text gives an empty reason, which DescribeLaunchFailure then leaves out.
    const wxString text = wxString::FromUTF8(error->message ? error->message : "");
    gio.errorFree(error);
    return text;
}

} // namespace

bool LaunchWithDesktop(const wxString& path, wxString& reason) {
    // Cleared first, so a success or an empty path never leaves an earlier call's reason behind.
    reason.clear();
    if (path.empty())
        return false;
    // Looked up once, on the first call; if any of the four calls is missing, the launcher stays
    // unusable for the life of the process.
    static const Gio gio;
    if (!gio.Usable()) {
        reason = _("The desktop's launcher (GIO) is not loaded.");
        return false;
    }
    // The absolute file name as a file: URI, whatever characters it holds.
    const wxString absolute = wxFileName(path).GetAbsolutePath();
    GioError* error = nullptr;
    char* uri = gio.filenameToUri(absolute.fn_str(), nullptr, &error);
    if (!uri) {
        reason = TakeMessage(gio, error);
        return false;
    }
    // GIO answers success with a nonzero value; the URI is freed whether or not the launch worked.
    const bool launched = gio.launch(uri, nullptr, &error) != 0;
    gio.free(uri);
    // A failed launch turns its error into the reason; an error record left beside a success is
    // still freed.
    if (!launched)
        reason = TakeMessage(gio, error);
    else if (error)
        gio.errorFree(error);
    return launched;
}

wxString DescribeLaunchFailure(const wxString& path, const wxString& reason) {
    const wxFileName name(path);
    wxString text =
        wxString::Format(_("\"%s\" could not be opened with the desktop's default application."), name.GetFullName());
    if (!reason.empty())
        text += wxS("\n\n") + reason;
    // For "/home/a/m.txt" the message names "m.txt" and then the folder "/home/a".
    return text + wxString::Format(_("\n\nThe file is in the folder:\n%s"), name.GetPath());
}
