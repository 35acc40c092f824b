// Import rules and name mappings, without a model where none is needed.
#include "model/Criterion.h"
#include "model/ImportRules.h"

#include <memory>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers the rules' questions from a script and records what was asked.
class ScriptedQuestions {
public:
    // Answers are handed out in order, one per question.
    explicit ScriptedQuestions(std::vector<int> answers) : answers_(std::move(answers)) {}
    /// Puts the script behind the rule's question.
    void Answer(XMLParseRule& rule) {
        // Records every message and title, including unexpected ones. Running out of answers fails
        // the test but still answers No, so Resolve can finish.
        rule.SetConfirmFunction([this](const wxString& message, const wxString& title) {
            messages.push_back(message);
            titles.push_back(title);
            if (next_ >= answers_.size()) {
                ADD_FAILURE() << "unexpected question: " << message.utf8_str();
                return static_cast<int>(ConfirmNo);
            }
            return answers_[next_++];
        });
    }

    // One entry per question asked, so its size counts how often the rule asked.
    std::vector<wxString> messages;
    std::vector<wxString> titles;

private:
    std::vector<int> answers_;
    // Index of the next answer to hand out.
    size_t next_ = 0;
};

// A root "Criteria" with the child "Cost", which has the child "Price".
struct SmallTree {
    // owned keeps the whole tree alive; root, cost and price are raw pointers into it, valid only
    // while owned lives. Members are initialised in declaration order, so owned must stay first.
    SmallTree()
        : owned(std::make_unique<Criterion>(1, wxS("Criteria"), true)), root(owned.get()),
          cost(root->AddChild(std::make_unique<Criterion>(2, wxS("Cost"), true))),
          price(cost->AddChild(std::make_unique<Criterion>(3, wxS("Price"), false))) {}
    std::unique_ptr<Criterion> owned;
    Criterion* root;
    Criterion* cost;
    Criterion* price;
};

TEST(ImportRules, SetModeNeverStoresReplaceForMissingItems) {
    CriterionMatchRule rule;
    EXPECT_EQ(MergeCreate, rule.GetActionIfExists());
    EXPECT_EQ(MergeCreate, rule.GetActionIfMissing());
    // Replace is not stored for missing items, since there is nothing to replace; the missing
    // action stays MergeCreate.
    rule.SetMode(MergeKeep, MergeReplace);
    EXPECT_EQ(MergeKeep, rule.GetActionIfExists());
    EXPECT_EQ(MergeCreate, rule.GetActionIfMissing());
    // Ask, unlike Replace, is kept for missing items.
    rule.SetMode(MergeReplace, MergeAsk);
    EXPECT_EQ(MergeReplace, rule.GetActionIfExists());
    EXPECT_EQ(MergeAsk, rule.GetActionIfMissing());
}

TEST(ImportRules, LabelsFollowTheKind) {
    EXPECT_EQ(wxS("Alternative"), AlternativeMatchRule().GetLabel());
    EXPECT_EQ(wxS("Decision Maker"), DecisionMakerMatchRule().GetLabel());
    EXPECT_EQ(wxS("Criterion"), CriterionMatchRule().GetLabel());
    MeasurementMatchRule measurements;
    // A fresh measurement rule is labelled as a rating and starts with reassign on.
    EXPECT_EQ(wxS("Rating"), measurements.GetLabel());
    EXPECT_TRUE(measurements.GetReassign());
    measurements.SetKind(MeasurementCriteriaWeighting);
    EXPECT_EQ(wxS("Weighting"), measurements.GetLabel());
    measurements.SetKind(MeasurementDMWeighting); // decision-maker weightings are worded as ratings
    EXPECT_EQ(wxS("Rating"), measurements.GetLabel());
}

// Each answer of the question, for an existing and for a missing item: what
// Resolve answers now and what the rule does with the next item of the same
// kind (asks again, or keeps the stored answer).
TEST(ImportRules, ConfirmAnswersAndWhatTheyRemember) {
    struct Case {
        bool exists;
        int answer;
        int action; // Resolve's answer
        int stored; // the rule's action afterwards
    };
    // Only the to-all answers are stored; Yes and No apply to this one item and leave Ask in
    // place. For an existing item Yes means replace, for a missing one it means create. Any other
    // result counts as No.
    const Case cases[] = {
        {true, ConfirmYes, MergeReplace, MergeAsk},
        {true, ConfirmYesToAll, MergeReplace, MergeReplace},
        {true, ConfirmNo, MergeKeep, MergeAsk},
        {true, ConfirmNoToAll, MergeKeep, MergeKeep},
        {true, -1, MergeKeep, MergeAsk}, // the window closed in some other way
        {false, ConfirmYes, MergeCreate, MergeAsk},
        {false, ConfirmYesToAll, MergeCreate, MergeCreate},
        {false, ConfirmNo, MergeKeep, MergeAsk},
        {false, ConfirmNoToAll, MergeKeep, MergeKeep},
    };
    for (const Case& c : cases) {
        // A fresh tree, rule and script per case, so a stored answer never leaks into the next
        // case.
        SmallTree tree;
        CriterionMatchRule rule;
        rule.SetMode(MergeAsk, MergeAsk);
        rule.SetParent(tree.root);
        ScriptedQuestions questions({c.answer});
        questions.Answer(rule);
        ModelItem* found = nullptr;
        const wxString name = c.exists ? wxS("Cost") : wxS("Quality");
        EXPECT_EQ(c.action, rule.Resolve(name, &found)) << c.exists << " " << c.answer;
        // found is set to the matching item when one exists and to null otherwise, whatever the
        // answer.
        EXPECT_EQ(c.exists ? tree.cost : nullptr, found);
        EXPECT_EQ(c.stored, c.exists ? rule.GetActionIfExists() : rule.GetActionIfMissing());
        // The other case is untouched by the answer.
        EXPECT_EQ(MergeAsk, c.exists ? rule.GetActionIfMissing() : rule.GetActionIfExists());
        // Exactly one question per case.
        EXPECT_EQ(1u, questions.messages.size());
    }
}

TEST(ImportRules, YesToAllForExistingItemsStillAsksAboutMissingOnes) {
    SmallTree tree;
    CriterionMatchRule rule;
    rule.SetMode(MergeAsk, MergeAsk);
    rule.SetParent(tree.root);
    // Three answers for four calls. The second Cost is not asked, and both Quality calls are.
    ScriptedQuestions questions({ConfirmYesToAll, ConfirmNo, ConfirmNo});
    questions.Answer(rule);
    EXPECT_EQ(MergeReplace, rule.Resolve(wxS("Cost"), nullptr));
    EXPECT_EQ(MergeReplace, rule.Resolve(wxS("Cost"), nullptr)); // not asked
    EXPECT_EQ(MergeKeep, rule.Resolve(wxS("Quality"), nullptr));
    EXPECT_EQ(MergeKeep, rule.Resolve(wxS("Quality"), nullptr)); // No is not remembered
    // Three questions in all.
    EXPECT_EQ(3u, questions.messages.size());
}

TEST(ImportRules, QuestionShowsLabelPathAndCase) {
    SmallTree tree;
    CriterionMatchRule rule;
    rule.SetMode(MergeAsk, MergeAsk);
    // With cost as parent the shown path is Criteria\Cost\name, whether or not the child exists.
    rule.SetParent(tree.cost);
    ScriptedQuestions questions({ConfirmNo, ConfirmNo});
    questions.Answer(rule);
    rule.Resolve(wxS("Price"), nullptr);
    rule.Resolve(wxS("Size"), nullptr);
    ASSERT_EQ(2u, questions.messages.size());
    // Label, two spaces, the backslash path, a blank line, then the wording for this case.
    EXPECT_EQ(wxS("Criterion:  Criteria\\Cost\\Price\n\nThis item already exists in the model.  "
                  "Replace the existing item?"),
              questions.messages[0]);
    EXPECT_EQ(wxS("Criterion:  Criteria\\Cost\\Size\n\nThis item does not exist in the model.  "
                  "Create a new item?"),
              questions.messages[1]);
    EXPECT_EQ(wxS("Confirm Action"), questions.titles[0]);

    // Without a parent the display name is the name itself.
    CriterionMatchRule orphan;
    // Without a parent, GetDisplayName adds no path.
    EXPECT_EQ(wxS("Size"), orphan.GetDisplayName(wxS("Size")));
}

TEST(ImportRules, CriteriaMatchCaseSensitivelyAndKeepStillReportsTheItem) {
    SmallTree tree;
    CriterionMatchRule rule;
    // Keep for both cases, so no question is ever asked.
    rule.SetMode(MergeKeep, MergeKeep);
    rule.SetParent(tree.root);
    ModelItem* found = nullptr;
    EXPECT_EQ(MergeKeep, rule.Resolve(wxS("Cost"), &found));
    EXPECT_EQ(tree.cost, found);
    // Lower-case cost finds nothing because criterion matching is case sensitive, and found is
    // reset to null.
    EXPECT_EQ(MergeKeep, rule.Resolve(wxS("cost"), &found));
    EXPECT_EQ(nullptr, found);

    // Without a parent or a model nothing is ever found.
    CriterionMatchRule orphan;
    EXPECT_EQ(nullptr, orphan.Find(wxS("Cost")));
    AlternativeMatchRule alternatives;
    EXPECT_EQ(nullptr, alternatives.Find(wxS("A1")));
    MeasurementMatchRule measurements;
    // With a parent but no model, the decision maker name cannot be resolved, and Find still
    // returns null.
    measurements.SetParent(tree.price);
    measurements.SetDecisionMaker(wxS("Default User"));
    EXPECT_EQ(nullptr, measurements.GetDecisionMaker());
    EXPECT_EQ(nullptr, measurements.Find(wxS("Ratings")));
}

// With no confirm function, Ask resolves to Keep for both cases, and nothing is stored.
TEST(ImportRules, WithoutAQuestionEveryAskIsAnsweredNo) {
    SmallTree tree;
    CriterionMatchRule rule;
    rule.SetMode(MergeAsk, MergeAsk);
    rule.SetParent(tree.root);
    EXPECT_EQ(MergeKeep, rule.Resolve(wxS("Cost"), nullptr));
    EXPECT_EQ(MergeKeep, rule.Resolve(wxS("Quality"), nullptr));
    EXPECT_EQ(MergeAsk, rule.GetActionIfExists());
    EXPECT_EQ(MergeAsk, rule.GetActionIfMissing());
}

TEST(NameMappingList, LookupAddAndClear) {
    NameMappingList names;
    EXPECT_EQ(wxS("Car"), names.Lookup(wxS("Car")));
    // A mapping from a name to itself is not stored, so the count stays at 0.
    names.Add(wxS("Car"), wxS("Car"));
    EXPECT_EQ(0u, names.GetCount());
    names.Add(wxS("Car"), wxS("Copy of Car"));
    names.Add(wxS("Car"), wxS("Copy of Car(1)")); // the first entry wins
    names.Add(wxS("Bus"), wxS("bus"));            // case counts
    EXPECT_EQ(3u, names.GetCount());
    EXPECT_EQ(wxS("Copy of Car"), names.Lookup(wxS("Car")));
    // An unmapped name comes back unchanged; car is a different key from Car.
    EXPECT_EQ(wxS("car"), names.Lookup(wxS("car")));
    EXPECT_EQ(wxS("bus"), names.Lookup(wxS("Bus")));
    names.Clear();
    // After Clear every name maps to itself again.
    EXPECT_EQ(wxS("Car"), names.Lookup(wxS("Car")));
}

} // namespace
