// The program's entry point.
#include "app/Application.h"

#include <wx/log.h>
#include <wx/utils.h>

wxIMPLEMENT_APP_NO_MAIN(Application);

int main(int argc, char** argv) {
#ifdef NDEBUG
    // A released program keeps going past the toolkit's internal checks, and
    // debug chatter is not for users, unless they ask for traces (WXTRACE).
    wxSetAssertHandler(nullptr);
    if (!wxGetEnv(wxS("WXTRACE"), nullptr))
        wxLog::SetLogLevel(wxLOG_Info);
#endif
    return wxEntry(argc, argv);
}
