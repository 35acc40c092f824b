// A model tree in a frame over a real model file, with the controller and a
// recording sink wired the way the main window wires them.
#pragma once

#include "GuiTestSupport.h"
#include "RecordingSink.h"
#include "storage/SchemaTables.h"
#include "views/shared/ItemIcons.h"
#include "views/tree/KZTreeCtrl.h"
#include "views/tree/TreeNodeData.h"

#include <wx/frame.h>

#include <functional>
#include <optional>

namespace viewtest {

/// Builds a model file with the builder (over a model whose root criterion
/// is loaded), then closes it.
inline void BuildModelFile(const wxString& name, const std::function<void(Model&)>& builder) {
    std::unique_ptr<Model> model = xmltest::OpenModel(name, true);
    builder(*model);
    model->Close();
}

/// The model file opened afresh, as the main window opens it: nothing of the
/// criteria tree is loaded until the tree asks for it. The file keeps no
/// weighting mode for the session that opens it, so a mode other than the
/// default is set on the open model.
struct TreeModel {
    /// Without loadTree the tree stays empty until the test loads it.
    /// makeTree, when given, makes the tree (a test's own kind of it).
    explicit TreeModel(const wxString& name, wxMenuBar* menuBar = nullptr,
                       std::optional<WeightingMode> weightingMode = std::nullopt, bool loadTree = true,
                       const std::function<KZTreeCtrl*(wxFrame*, wxMenuBar*)>& makeTree = {}) {
        model = std::make_unique<Model>();
        EXPECT_EQ(0, model->Open(testenv::TempDir() + wxS("/") + name + wxS(".orvex")));
        if (weightingMode) {
            model->GetStore().GetDatabase().GetTables().properties->SetWeightingMode(*weightingMode);
            model->GetPermissionChecker().SetWeightingMode(*weightingMode);
        }
        sink.model = model.get();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Orvex UVR"), wxPoint(0, 0), wxSize(420, 760));
        if (menuBar)
            frame->SetMenuBar(menuBar);
        tree = makeTree ? makeTree(frame, menuBar) : new KZTreeCtrl(frame, menuBar, 103);
        tree->AssignImageList(CreateItemIconImageList());
        controller.SetFrame(frame);
        controller.SetModel(model.get());
        controller.SetOutputSink(&sink);
        controller.SetUndoKeeper(&undo);
        controller.SetTree(tree);
        controller.SetConfirmFunction(&RefuseUnexpectedQuestion);
        frame->Show();
        if (loadTree)
            tree->LoadModel(model.get(), &controller);
        guitest::Settle();
    }
    ~TreeModel() {
        undo.Clear();
        controller.SetModel(nullptr);
        controller.SetTree(nullptr);
        frame->Destroy();
        guitest::Settle();
    }
    Criterion* Root() const { return model->GetRootCriterion(); }
    TreeNodeData* Node(ModelItem* item) { return tree->FindNodeData(item); }
    ItemCommands& Commands() { return controller.GetCommands(); }
    DecisionMaker* User() { return model->GetDecisionMakers().FindById(model->GetCurrentUser().GetID()); }
    int Image(const wxTreeItemId& item) const { return tree->GetItemImage(item); }
    /// Labels of the node's children in tree order.
    std::vector<wxString> Children(const wxTreeItemId& item) const {
        std::vector<wxString> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            labels.push_back(tree->GetItemText(child));
        return labels;
    }

    std::unique_ptr<Model> model;
    RecordingSink sink;
    UndoKeeper undo;
    ModelController controller;
    wxFrame* frame = nullptr;
    KZTreeCtrl* tree = nullptr;
};

} // namespace viewtest
