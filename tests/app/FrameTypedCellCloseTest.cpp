// The window's close with a value still being typed in a side panel's cell:
// the close asks about it and Yes saves it. A scenario of its own, since
// it ends the program.
#include "PriceRatingPage.h"

#include "app/MainFrame.h"

#include <gtest/gtest.h>

namespace {

using pricepage::Stored;

// The window's close button is the close event.
TEST(FrameTypedCellClose, TheCloseButtonAsksAndSavesTheValueStillInTheCell) {
    ASSERT_NO_FATAL_FAILURE(pricepage::StartFromTheSample());
    ASSERT_NO_FATAL_FAILURE(pricepage::TypeWithoutReturn(wxS("44")));
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_YES);
    MainFrame* frame = apprun::Frame();
    frame->Close();
    ASSERT_TRUE(guitest::PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); }, "the window closed"));
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("Save changes before closing?"), apprun::Boxes().Messages().back());
    EXPECT_EQ("44.0", Stored("Hilltop House"));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return pricepage::SampleOptions();
}
