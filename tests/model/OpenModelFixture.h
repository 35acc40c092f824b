// A model open on a fresh file of its own, named after the running test,
// with its root criterion loaded.
#pragma once

#include "model/Model.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

struct OpenModelFixture : ::testing::Test {
    void SetUp() override {
        path = testfiles::NewPath(wxString(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                  wxS(".orvex"));
        ASSERT_EQ(0, Reopen());
        ASSERT_NE(nullptr, root);
    }
    /// Opens the file again in a new model; answers what opening answered.
    int Reopen() {
        model.reset();
        model = std::make_unique<Model>();
        const int result = model->Open(path);
        root = model->GetRootCriterion();
        if (root)
            model->LoadCriterion(root);
        return result;
    }
    Criterion* NewCriterion(Criterion* parent, const wxString& name) {
        Criterion* criterion = model->CreateCriterion(parent, name, wxString());
        if (criterion)
            model->LoadCriterion(criterion);
        return criterion;
    }

    wxString path;
    std::unique_ptr<Model> model;
    Criterion* root = nullptr;
};
