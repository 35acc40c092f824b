// The item filter dialog and the criterion picker over a real model file.
#include "GuiTestSupport.h"
#include "SolveTestSupport.h"
#include "dialogs/WinCriteriaBrowser.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "solve/gui/WinModelItemFilter.h"
#include "views/shared/ItemIcons.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <memory>
#include <set>

namespace {

using solvetest::LoadingController;
using solvetest::TestModel;

/// Five alternatives; criteria Goal > Cost > (Fixed, Running) and Goal > Quality;
/// a second decision maker.
struct FilterFixture {
    // model is declared before controller, so it is built first and the controller gets a live
    // model. The alternatives are added out of order so that the sorted lists mean something. The
    // filter starts with no alternatives and every decision maker.
    FilterFixture() : controller(&model.Get()) {
        for (const wxChar* name : {wxS("Delta"), wxS("Alpha"), wxS("Echo"), wxS("Bravo"), wxS("Charlie")})
            model.AddAlternative(name);
        cost = model.AddCriterion(model.Root(), wxS("Cost"));
        model.AddCriterion(model.Root(), wxS("Quality"));
        fixed = model.AddCriterion(cost, wxS("Fixed"));
        model.AddCriterion(cost, wxS("Running"));
        model.AddDecisionMaker(wxS("Pat"));
        // The image list returned is owned by images from here on.
        images.reset(CreateItemIconImageList());
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        filter.SetModel(&model.Get());
        filter.ClearAlternatives();
        filter.SelectAllDecisionMakers();
        guitest::Settle();
    }
    // Destroy only schedules the frame's deletion; settling carries it out before the fixture's
    // members go.
    ~FilterFixture() {
        frame->Destroy();
        guitest::Settle();
    }

    TestModel model;
    LoadingController controller;
    std::unique_ptr<wxImageList> images;
    wxFrame* frame = nullptr;
    ModelItemFilter filter;
    Criterion* cost = nullptr;
    Criterion* fixed = nullptr;
};

// Labels in row order, so the comparisons also check sorting.
std::vector<wxString> Labels(wxListCtrl* list) {
    std::vector<wxString> labels;
    for (long i = 0; i < list->GetItemCount(); ++i)
        labels.push_back(list->GetItemText(i));
    return labels;
}

// Names of the filter's entries, in the order the filter keeps them.
std::vector<wxString> Names(const ModelItemIDList& list) {
    std::vector<wxString> names;
    for (const auto& entry : list)
        names.push_back(entry->name);
    return names;
}

// Every selection is cleared first, so afterwards exactly the given rows are selected.
void Select(wxListCtrl* list, std::initializer_list<long> rows) {
    for (long i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long row : rows)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

using guitest::PressButton;

// A missing control counts as disabled. Update-UI events are sent first because the buttons'
// states come from them.
bool Enabled(wxWindow* parent, int id) {
    wxWindow* button = parent->FindWindow(id);
    if (!button)
        return false;
    parent->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return button->IsEnabled();
}

using Panel = PanelModelItemFilter;

// The available list is sorted although the alternatives were added out of order. At first Add is
// disabled because nothing is selected, Add All is enabled, and Remove All is disabled because
// nothing is chosen.
TEST(ItemFilter, MovesExactlyTheSelectedItemsAndKeepsTheListsSorted) {
    FilterFixture f;
    WinModelItemFilter dialog(f.frame, &f.filter, &f.controller, f.images.get(), wxS("Specify Filter"));
    dialog.Show();
    guitest::Settle();
    Panel* panel = dialog.GetPanel();
    wxListCtrl* available = panel->GetAvailableAlternatives();
    wxListCtrl* selected = panel->GetSelectedAlternatives();
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("Bravo"), wxS("Charlie"), wxS("Delta"), wxS("Echo")}),
              Labels(available));
    EXPECT_FALSE(Enabled(&dialog, Panel::ID_ADD_ALTERNATIVE));
    EXPECT_TRUE(Enabled(&dialog, Panel::ID_ADD_ALL_ALTERNATIVES));
    EXPECT_FALSE(Enabled(&dialog, Panel::ID_REMOVE_ALL_ALTERNATIVES));

    // Three of five, scattered.
    Select(available, {0, 2, 4});
    EXPECT_TRUE(Enabled(&dialog, Panel::ID_ADD_ALTERNATIVE));
    PressButton(&dialog, Panel::ID_ADD_ALTERNATIVE);
    EXPECT_EQ((std::vector<wxString>{wxS("Bravo"), wxS("Delta")}), Labels(available));
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("Charlie"), wxS("Echo")}), Labels(selected));
    // The panel's own filter follows the moves at once.
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("Charlie"), wxS("Echo")}),
              Names(panel->GetFilter()->GetAlternatives()));
    // Reads the image index of the first chosen row; the lambda is called on the spot.
    EXPECT_EQ(IconIndex(ItemIcon::Alternative), [&] {
        wxListItem item;
        item.SetId(0);
        item.SetMask(wxLIST_MASK_IMAGE);
        selected->GetItem(item);
        return item.GetImage();
    }());

    // A double click moves every selected item, not just the clicked one.
    Select(selected, {0, 2});
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, Panel::ID_SELECTED_ALTERNATIVES);
    activated.SetEventObject(selected);
    activated.m_itemIndex = 0;
    selected->GetEventHandler()->ProcessEvent(activated);
    EXPECT_EQ((std::vector<wxString>{wxS("Charlie")}), Labels(selected));
    EXPECT_EQ((std::vector<wxString>{wxS("Alpha"), wxS("Bravo"), wxS("Delta"), wxS("Echo")}), Labels(available));

    PressButton(&dialog, Panel::ID_ADD_ALL_ALTERNATIVES);
    EXPECT_EQ(0, available->GetItemCount());
    EXPECT_EQ(5U, panel->GetFilter()->GetAlternatives().size());
    // Add All is disabled once nothing is left to add.
    EXPECT_FALSE(Enabled(&dialog, Panel::ID_ADD_ALL_ALTERNATIVES));
    guitest::SaveScreenshot(&dialog, wxS("filter"));
    PressButton(&dialog, Panel::ID_REMOVE_ALL_ALTERNATIVES);
    EXPECT_EQ(0, selected->GetItemCount());
    EXPECT_EQ(5, available->GetItemCount());
    EXPECT_TRUE(panel->GetFilter()->GetAlternatives().empty());
    EXPECT_FALSE(Enabled(&dialog, Panel::ID_REMOVE_ALTERNATIVE));

    // Nothing reached the caller's filter yet.
    EXPECT_TRUE(f.filter.GetAlternatives().empty());
    dialog.Hide();
}

// The decision-maker section is hidden and its lists stay empty, yet OK hands back the caller's
// decision makers unchanged. The criterion field starts on the model's root.
TEST(ItemFilter, TheDecisionMakersSectionIsHiddenAndItsPartGoesThroughUntouched) {
    FilterFixture f;
    const std::vector<wxString> decisionMakers = Names(f.filter.GetDecisionMakers());
    ASSERT_EQ(2U, decisionMakers.size());
    WinModelItemFilter dialog(f.frame, &f.filter, &f.controller, f.images.get(), wxS("Specify Filter"));
    EXPECT_FALSE(dialog.FindWindow(Panel::ID_DECISION_MAKERS_PANEL)->IsShown());
    EXPECT_TRUE(dialog.FindWindow(Panel::ID_CRITERION_PANEL)->IsShown());
    EXPECT_EQ(0, dialog.GetPanel()->GetAvailableDecisionMakers()->GetItemCount());
    EXPECT_EQ(0, dialog.GetPanel()->GetSelectedDecisionMakers()->GetItemCount());
    EXPECT_EQ(f.model.Root()->GetName(), dialog.GetPanel()->GetCriterionText()->GetValue());

    // An empty selection is accepted; a new parent criterion comes back.
    dialog.GetPanel()->GetFilter()->SetCriterion(f.fixed);
    // Pressed once the modal loop runs, so ShowModal returns OK's id.
    dialog.CallAfter([&dialog] { PressButton(&dialog, WinModelItemFilter::ID_OK); });
    EXPECT_EQ(WinModelItemFilter::ID_OK, dialog.ShowModal());
    // The empty alternative selection is written back as empty.
    EXPECT_TRUE(f.filter.GetAlternatives().empty());
    EXPECT_EQ(f.fixed, f.filter.GetCriterion());
    EXPECT_EQ(decisionMakers, Names(f.filter.GetDecisionMakers()));
}

// Each way of dismissing the dialog comes after edits to the panel's filter: every alternative
// added and a new criterion. The caller's filter must keep its empty alternatives, Cost as
// criterion and both decision makers.
TEST(ItemFilter, CancelEscapeAndTheCloseBoxLeaveTheCallersFilterAsItWas) {
    FilterFixture f;
    f.filter.SetCriterion(f.cost);
    enum class Way { Cancel, Escape, CloseBox };
    const struct {
        Way way;
        const char* name;
        int result;
    } ways[] = {
        {Way::Cancel, "Cancel", WinModelItemFilter::ID_CANCEL},
        {Way::Escape, "Escape", WinModelItemFilter::ID_CANCEL},
        {Way::CloseBox, "close box", WinModelItemFilter::ID_CANCEL},
    };
    for (const auto& w : ways) {
        WinModelItemFilter dialog(f.frame, &f.filter, &f.controller, f.images.get(), wxS("Specify Filter"));
        dialog.CallAfter([&dialog, &w, &f] {
            PressButton(&dialog, Panel::ID_ADD_ALL_ALTERNATIVES);
            dialog.GetPanel()->GetFilter()->SetCriterion(f.fixed);
            switch (w.way) {
                case Way::CloseBox:
                    dialog.Close();
                    break;
                case Way::Escape:
                    dialogtest::PressEscape(dialog);
                    break;
                case Way::Cancel:
                    PressButton(&dialog, WinModelItemFilter::ID_CANCEL);
                    break;
            }
            // A way that failed must not hang the test.
            if (dialog.IsModal()) {
                ADD_FAILURE() << w.name << " left the dialog open";
                // Ending with -1 also makes the result check below fail.
                dialog.EndModal(-1);
            }
        });
        EXPECT_EQ(w.result, dialog.ShowModal()) << w.name;
        EXPECT_TRUE(f.filter.GetAlternatives().empty()) << w.name;
        EXPECT_EQ(f.cost, f.filter.GetCriterion()) << w.name;
        EXPECT_EQ(2U, f.filter.GetDecisionMakers().size()) << w.name;
    }
}

// With no filter the lists are empty, and OK still ends the dialog normally.
TEST(ItemFilter, ADialogWithoutAFilterShowsNothingAndOKWritesNothing) {
    FilterFixture f;
    WinModelItemFilter dialog(f.frame, nullptr, &f.controller, f.images.get(), wxS("Specify Filter"));
    EXPECT_EQ(0, dialog.GetPanel()->GetAvailableAlternatives()->GetItemCount());
    dialog.CallAfter([&dialog] { PressButton(&dialog, WinModelItemFilter::ID_OK); });
    EXPECT_EQ(WinModelItemFilter::ID_OK, dialog.ShowModal());
}

// FillTree fails without a controller. With one, the root starts with no loaded children yet
// reports that it has some, so it can be expanded.
TEST(CriteriaBrowser, ExpandingLoadsTwoLevelsOnceAndOKNeedsASelection) {
    FilterFixture f;
    WinCriteriaBrowser picker(f.frame, WinCriteriaBrowser::ID_WINCRITERIABROWSER, wxS("Select Criterion"));
    EXPECT_FALSE(picker.FillTree(nullptr, f.model.Root(), f.images.get()));
    ASSERT_TRUE(picker.FillTree(&f.controller, f.model.Root(), f.images.get()));
    wxTreeCtrl* tree = picker.GetTree();
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_EQ(0U, tree->GetChildrenCount(root));
    EXPECT_TRUE(tree->ItemHasChildren(root));

    // Set up once the picker runs, so that only the message box is answered.
    std::unique_ptr<guitest::ModalScript> script;
    picker.CallAfter([&] {
        // Expanding the root loads its children and their children together, four items in all.
        tree->Expand(root);
        // Cost, Quality, and Cost's two children prepared with it.
        EXPECT_EQ(4U, tree->GetChildrenCount(root, true));
        wxTreeItemIdValue cookie;
        const wxTreeItemId first = tree->GetFirstChild(root, cookie);
        EXPECT_EQ(wxS("Cost"), tree->GetItemText(first));
        // Cost has children and Quality has none; each is checked against its own image index.
        EXPECT_EQ(4, tree->GetItemImage(first));
        const wxTreeItemId quality = tree->GetNextChild(root, cookie);
        EXPECT_EQ(3, tree->GetItemImage(quality));
        EXPECT_FALSE(tree->ItemHasChildren(quality));
        // Collapsing and expanding again, then expanding Cost, adds nothing: each level is loaded
        // once.
        tree->Collapse(root);
        tree->Expand(root);
        EXPECT_EQ(4U, tree->GetChildrenCount(root, true));
        tree->Expand(first);
        EXPECT_EQ(4U, tree->GetChildrenCount(root, true));
        guitest::Settle();
        guitest::SaveScreenshot(&picker, wxS("picker"));

        // With nothing selected OK raises a message, answered by the script, and the picker stays
        // open; after Cost is selected OK ends it.
        tree->UnselectAll();
        script = std::make_unique<guitest::ModalScript>();
        script->Then(wxID_OK);
        PressButton(&picker, WinCriteriaBrowser::ID_OK);
        EXPECT_TRUE(picker.IsModal());
        tree->SelectItem(first);
        PressButton(&picker, WinCriteriaBrowser::ID_OK);
    });
    EXPECT_EQ(WinCriteriaBrowser::ID_OK, picker.ShowModal());
    EXPECT_EQ(f.cost, picker.GetSelectedCriterion());
    ASSERT_TRUE(script);
    ASSERT_EQ(1U, script->Messages().size());
    EXPECT_EQ(wxS("There is no valid criterion selected.  You must select a criterion."), script->Messages()[0]);
    // Dropped so that the later runs have no scripted answers.
    script.reset();

    // Cancel returns no criterion, even though Cost was chosen in the run before.
    picker.CallAfter([&] { PressButton(&picker, WinCriteriaBrowser::ID_CANCEL); });
    EXPECT_EQ(WinCriteriaBrowser::ID_CANCEL, picker.ShowModal());
    EXPECT_EQ(nullptr, picker.GetSelectedCriterion());

    // Escape cancels as well, whatever is selected.
    picker.CallAfter([&] {
        // The root is selected before Escape; the picker must still cancel and return no
        // criterion.
        tree->SelectItem(tree->GetRootItem());
        dialogtest::PressEscape(picker);
        if (picker.IsModal()) {
            ADD_FAILURE() << "Escape left the picker open";
            picker.EndModal(-1);
        }
    });
    EXPECT_EQ(WinCriteriaBrowser::ID_CANCEL, picker.ShowModal());
    EXPECT_EQ(nullptr, picker.GetSelectedCriterion());
}

} // namespace
