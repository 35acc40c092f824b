// main() of the GUI test binaries: one wxGTK application per process.
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstring>

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

bool OnlyListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests must work without a display.
    if (OnlyListing(argc, argv))
        return RUN_ALL_TESTS();

    testenv::Isolate();
    testenv::UseTheProgramsLogLevel();
    wxApp::SetInstance(new TestApp);
    int result = 1;
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "wxWidgets could not start (is there a display?)\n");
    } else {
        testenv::InstallAssertHandler();
        if (wxTheApp->CallOnInit()) {
            result = RUN_ALL_TESTS();
            // Let windows destroyed by the tests go before cleanup.
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxTheApp->OnExit();
        }
        wxEntryCleanup();
    }
    testenv::Cleanup();
    return result;
}
