// The program's entry point.
#include "app/Application.h"
#include "app/StartupOptions.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(Application);

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so that the usage and the version
    // need no display and an unknown option never opens a window.
    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i) {
        const wxString arg = wxString::FromUTF8(argv[i]);
        args.push_back(arg.empty() ? wxString(argv[i]) : arg);
    }
    wxString text;
    const wxString program = argc > 0 ? wxString(argv[0]) : wxString(wxS("Orvex"));
    const CommandLineVerdict verdict = CheckCommandLine(program, args, text);
    switch (verdict) {
        case CommandLineVerdict::Usage:
        case CommandLineVerdict::Version:
            // A script that asked for them must not take a full disk or a
            // closed output for an answer.
            errno = 0;
            if (std::fputs(text.utf8_str(), stdout) == EOF || std::fflush(stdout) != 0 || std::ferror(stdout)) {
                const int error = errno;
                const wxString what = verdict == CommandLineVerdict::Usage ? _("the usage") : _("the version");
                const wxString reason = error != 0 ? wxString(std::strerror(error)) : wxString(_("write error"));
                const wxString line =
                    wxString::Format(_("%s: cannot write %s: %s"), wxFileName(program).GetFullName(), what, reason);
                std::fputs((line + wxS("\n")).utf8_str(), stderr);
                return 1;
            }
            return 0;
        case CommandLineVerdict::Refused:
            std::fputs(text.utf8_str(), stderr);
            return 2;
        case CommandLineVerdict::Start:
            break;
    }
#ifdef NDEBUG
    // A released program keeps going past the toolkit's internal checks, and
    // debug chatter is not for users, unless they ask for traces (WXTRACE).
    wxSetAssertHandler(nullptr);
    if (!wxGetEnv(wxS("WXTRACE"), nullptr))
        wxLog::SetLogLevel(wxLOG_Info);
#endif
    return wxEntry(argc, argv);
}
