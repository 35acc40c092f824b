// Holds a single-instance name in a folder until killed, as another program
// of the product family would: hold_instance_name <name> <folder>.
#include <wx/init.h>
#include <wx/snglinst.h>
#include <wx/string.h>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold_instance_name <name> <folder>\n");
        return 2;
    }
    wxInitializer init;
    wxSingleInstanceChecker checker;
    if (!init.IsOk() || !checker.Create(wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2])) ||
        checker.IsAnotherRunning())
        return 1;
    std::puts("holding");
    std::fflush(stdout);
    for (;;)
        pause();
}
