// Cut and Delete chosen from a node's context menu in the real main window,
// as a user chooses them: a right click on the alternative, Down to the
// entry and Return. The toolkit builds its menu event for the clicked node
// after the click's handler has run the menu's command; CTest runs this
// scenario under valgrind as well, where a read of a freed node fails it.
#include "MenuKeys.h"
#include "OrvexAppRun.h"

#include "app/MainFrame.h"
#include "model/Model.h"
#include "views/tree/KZTreeCtrl.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

KZTreeCtrl* Tree() {
    return apprun::Frame()->GetTree();
}

TEST(FrameTreeMenu, CutAndDeleteFromAnAlternativesContextMenu) {
    Model* model = apprun::OpenModel();
    ASSERT_NE(nullptr, model);
    const size_t before = model->GetAlternativeCount();
    ASSERT_GE(before, 2u);
    struct Case {
        const char* entry;
        int answer;
    };
    const Case cases[] = {{"Cut", 0}, {"Delete", wxID_YES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const wxString name = model->GetAlternatives()->Item(0)->GetName();
        const wxTreeItemId node = model->GetAlternatives()->Item(0)->GetTreeItemId();
        ASSERT_TRUE(node.IsOk());
        // Where the user sees it, as the model opened.
        ASSERT_TRUE(Tree()->IsVisible(node)) << name;
        if (c.answer != 0)
            apprun::Boxes().Then(c.answer);
        MenuKeys walk(
            [node] { guitest::ClickAt(Tree(), Tree()->ScreenToClient(apprun::NodePoint(node)), wxMOUSE_BTN_RIGHT); },
            {wxString(c.entry)});
        ASSERT_TRUE(walk.Run(c.entry));
        ASSERT_TRUE(guitest::PumpUntil([&] { return !FindAlternativeByName(model->GetAlternatives(), name); },
                                       "the alternative to go"));
        guitest::Settle();
        for (Alternative* alternative : *model->GetAlternatives())
            EXPECT_TRUE(alternative->GetTreeItemId().IsOk()) << alternative->GetName();
    }
    EXPECT_EQ(before - 2, model->GetAlternativeCount());
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    return StartOnSampleCopy(ModelPath());
}
