// An output sink that records what the controller reports, and a model
// wired to a controller for tests.
#pragma once

#include "model/Model.h"
#include "tests/model/XmlModelFixture.h"
#include "views/ModelController.h"
#include "views/commands/OutputSink.h"
#include "views/commands/UndoKeeper.h"
#include "views/commands/UndoRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace viewtest {

/// The controllers' question in tests that script none: any question fails
/// the test, and is answered No.
inline int RefuseUnexpectedQuestion(const wxString& message, const wxString&) {
    ADD_FAILURE() << "unexpected question " << message.utf8_str();
    return ConfirmNo;
}

/// Keeps the log lines like the main window does, and clears the model's
/// error after each report as the main window would.
class RecordingSink : public OutputSink {
public:
    void AddLogLine(const wxString& text) override { lines.push_back(text); }
    void ReportModelError() override {
        if (onReport)
            onReport();
        errors.push_back(model ? static_cast<int>(model->GetLastError()) : -1);
        if (model)
            model->SetLastError(ModelErrorNone);
    }

    Model* model = nullptr;
    std::function<void()> onReport;
    std::vector<wxString> lines;
    std::vector<int> errors;
};

/// A model file with a controller, an undo keeper and a recording sink
/// wired to it, and no window.
struct ControlledModel {
    explicit ControlledModel(const wxString& name, bool fresh = true) {
        model = xmltest::OpenModel(name, fresh);
        sink.model = model.get();
        controller.SetModel(model.get());
        controller.SetOutputSink(&sink);
        controller.SetUndoKeeper(&undo);
        controller.SetConfirmFunction(&RefuseUnexpectedQuestion);
    }
    ~ControlledModel() {
        undo.Clear();
        controller.SetModel(nullptr);
    }
    Criterion* Root() const { return model->GetRootCriterion(); }
    ItemCommands& Commands() { return controller.GetCommands(); }

    std::unique_ptr<Model> model;
    RecordingSink sink;
    UndoKeeper undo;
    ModelController controller;
};

} // namespace viewtest
