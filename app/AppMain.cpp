// The program's entry point.
#include "app/Application.h"
#include "app/StartupOptions.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>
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
    switch (CheckCommandLine(argc > 0 ? wxString(argv[0]) : wxString(wxS("Orvex")), args, text)) {
        case CommandLineVerdict::Usage:
        case CommandLineVerdict::Version:
            std::fputs(text.utf8_str(), stdout);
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
