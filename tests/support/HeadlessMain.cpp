// main() of the headless test binaries: wxBase only, no display.
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testenv::Isolate();
    int result = 1;
    {
        wxInitializer init;
        if (!init.IsOk()) {
            fprintf(stderr, "wxWidgets failed to initialise\n");
        } else {
            testenv::InstallAssertHandler();
            result = RUN_ALL_TESTS();
        }
    }
    testenv::Cleanup();
    return result;
}
