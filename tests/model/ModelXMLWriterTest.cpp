// Writing model XML: the export file, single items, solutions and errors,
// numbers in any locale, and the text form.
#include "model/ModelXMLDocument.h"

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "XmlModelFixture.h"
#include "model/ModelChangeUnit.h"
#include "storage/SolutionContainer.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/strconv.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/utils.h>

#include <clocale>
#include <unistd.h>
#include <cmath>
#include <limits>

namespace {

using namespace xmltest;

// Reads the whole file as UTF-8; a file that cannot be opened gives an empty string.
wxString ReadText(const wxString& path) {
    wxString text;
    wxFFile file(path, wxS("rb"));
    if (file.IsOpened())
        file.ReadAll(&text, wxConvUTF8);
    return text;
}

// The stored password form is salted, so it differs from run to run.
wxString MaskHashes(wxString text) {
    // Every Hash attribute value becomes a single asterisk, so a saved file can be compared with
    // the golden text.
    wxRegEx hash(wxS("Hash=\"[^\"]*\""));
    hash.ReplaceAll(&text, wxS("Hash=\"*\""));
    return text;
}

// A model owner's model: two decision makers, ordinary and reference
// alternatives, two leaf criteria with ratings of both decision makers, a
// criteria weighting and a reference rating.
struct SampleModel {
    explicit SampleModel(const wxString& name) {
        model = OpenModel(name);
        Model& m = *model;
        // The current user's own DecisionMaker object, looked up by ID in the model's list, so
        // that measurements can name it as their owner.
        user = m.GetDecisionMakers().FindById(m.GetCurrentUser().GetID());
        anna = AddDecisionMaker(m, wxS("Anna"), 1);
        house = AddAlternative(m, wxS("House"), wxS("Near the park"));
        flat = AddAlternative(m, wxS("Flat"));
        // Best is the reference alternative; exports write it with Type 1.
        best = AddAlternative(m, wxS("Best"), wxString(), true);
        Criterion* root = m.GetRootCriterion();
        // The comment holds & and < so that the writer's escaping is exercised.
        cost = AddCriterion(m, root, wxS("Cost"), false, wxS("Money & <time>"));
        comfort = AddCriterion(m, root, wxS("Comfort"));
        // A third is not exact in binary, so its written form tests the 17-significant-digit
        // exponent format.
        costRating = AddMeasurement(m, cost, wxS("Cost ratings"), MeasurementRating, false, user,
                                    {{house, 80.0}, {flat, 1.0 / 3.0}});
        AddMeasurement(m, cost, wxS("Anna's"), MeasurementRating, false, anna, {{house, 10.0}});
        weighting = AddMeasurement(m, root, wxS("Weights"), MeasurementCriteriaWeighting, false, user,
                                   {{cost, 2.5}, {comfort, 1.0}});
        // With no criterion and the reference flag set, this is the anchor rating, holding Best at
        // 100.
        reference = AddMeasurement(m, nullptr, wxS("Anchors"), MeasurementRating, true, user, {{best, 100.0}});
    }
    // The model owns every item the pointers below refer to; they stay valid only while it lives.
    std::unique_ptr<Model> model;
    DecisionMaker* user = nullptr;
    DecisionMaker* anna = nullptr;
    Alternative* house = nullptr;
    Alternative* flat = nullptr;
    Alternative* best = nullptr;
    Criterion* cost = nullptr;
    Criterion* comfort = nullptr;
    Measurement* costRating = nullptr;
    Measurement* weighting = nullptr;
    Measurement* reference = nullptr;
};

TEST(ModelXMLWriter, ExportFileMatchesTheGoldenText) {
    SampleModel sample(wxS("Golden"));
    const wxString path = testenv::TempDir() + wxS("/golden.orvexexp");
    ModelXMLDocument document(sample.model.get(), nullptr, nullptr);
    ASSERT_TRUE(document.SaveFile(path));
    const wxString expected = ReadText(testenv::DataDir() + wxS("/xml/export_golden.orvexexp"));
    // A missing golden file reads as empty, and this stops the test there.
    ASSERT_FALSE(expected.empty());
    // Only the salted hashes are masked; every other character must match.
    EXPECT_EQ(expected, MaskHashes(ReadText(path)));
}

TEST(ModelXMLWriter, FilterDecidesWhatAnExportHolds) {
    SampleModel sample(wxS("Filtered"));
    ModelXMLDocument document(sample.model.get(), nullptr, nullptr);
    // Removing Flat from the filter drops it and its rating values, but not the rest.
    document.GetFilter().RemoveAlternative(wxS("Flat"));
    ASSERT_TRUE(document.WriteModel());
    const wxString xml = document.ToString();
    EXPECT_FALSE(xml.Contains(wxS("<Alternative Name=\"Flat\"")));
    EXPECT_FALSE(xml.Contains(wxS("<RulerValue Name=\"Flat\""))); // rating values of unselected ones go
    // 80 is written in the %.16e form, as 8.0000000000000000e+01.
    EXPECT_TRUE(xml.Contains(wxS("<RulerValue Name=\"House\" Value=\"8.0000000000000000e+01\"/>")));
    // Reference alternatives and their anchor values always go with an owner's export.
    EXPECT_TRUE(xml.Contains(wxS("<Alternative Name=\"Best\" Type=\"1\">")));
    EXPECT_TRUE(xml.Contains(wxS("<RulerValue Name=\"Best\" Value=\"1.0000000000000000e+02\"/>")));
    // Weightings keep every value.
    EXPECT_TRUE(xml.Contains(wxS("<RulerValue Name=\"Cost\" Value=\"2.5000000000000000e+00\"/>")));
    // Only the current user's decision maker and rulers.
    EXPECT_FALSE(xml.Contains(wxS("Anna")));

    // With every decision maker selected Anna and her rating come along.
    ModelXMLDocument all(sample.model.get(), nullptr, nullptr);
    // By default only the current user's decision maker is selected, as the first document shows;
    // this widens the selection.
    all.GetFilter().SelectAllDecisionMakers();
    ASSERT_TRUE(all.WriteModel());
    EXPECT_TRUE(all.ToString().Contains(wxS("<DecisionMaker Name=\"Anna\"")));
    // A measurement names its owner in the DecisionMaker attribute.
    EXPECT_TRUE(all.ToString().Contains(wxS("DecisionMaker=\"Anna\" SubType=\"0\"")));
}

TEST(ModelXMLWriter, ExportOfAUserWhoIsNoOwnerLeavesReferenceItemsOut) {
    {
        // The inner scope closes the sample's model before the same file is opened again below.
        SampleModel sample(wxS("NotOwner"));
        DecisionMaker* user = sample.user;
        // Update rewrites the current user with type 1, which the reopened model then reports.
        ASSERT_EQ(0, sample.model->GetDecisionMakers().Update(user, wxString(), user->GetPasswordHash(), wxString(), 1,
                                                              true));
    }
    std::unique_ptr<Model> model = OpenModel(wxS("NotOwner"), false);
    ASSERT_EQ(1, model->GetCurrentUser().GetType());
    ModelXMLDocument document(model.get(), nullptr, nullptr);
    ASSERT_TRUE(document.WriteModel());
    const wxString xml = document.ToString();
    // The reference alternative and the anchor rating are both missing for a user who is not an
    // owner, while ordinary alternatives stay.
    EXPECT_FALSE(xml.Contains(wxS("Best")));
    EXPECT_FALSE(xml.Contains(wxS("Anchors")));
    EXPECT_TRUE(xml.Contains(wxS("<Alternative Name=\"House\" Type=\"0\">")));
}

TEST(ModelXMLWriter, MeasurementWithoutOwnerFailsAtTheTopAndIsPassedOverInACriterion) {
    SampleModel sample(wxS("Ownerless"));
    const wxString path = testenv::TempDir() + wxS("/ownerless.orvexexp");

    // An ownerless rating inside a criterion is skipped and the criterion still writes; written
    // alone, the rating fails.
    sample.costRating->SetDecisionMaker(nullptr);
    ModelXMLDocument inside(sample.model.get(), nullptr, nullptr);
    EXPECT_TRUE(inside.WriteCriterion(sample.cost));
    EXPECT_FALSE(inside.ToString().Contains(wxS("Cost ratings")));
    EXPECT_FALSE(inside.WriteMeasurement(sample.costRating));

    sample.reference->SetDecisionMaker(nullptr);
    ModelXMLDocument document(sample.model.get(), nullptr, nullptr);
    // An ownerless top-level measurement fails the whole save, and no file is created.
    EXPECT_FALSE(document.SaveFile(path));
    EXPECT_FALSE(wxFileExists(path));
    // Owners are put back so that the sample ends as it was built.
    sample.costRating->SetDecisionMaker(sample.user);
    sample.reference->SetDecisionMaker(sample.user);
}

// A name that UTF-8 cannot hold (here a character above U+10FFFF, which
// only memory can carry: the store reads such bytes as U+FFFD) must fail the
// export, never be written as an empty name that would read back as another item.
TEST(ModelXMLWriter, NameThatCannotBeWrittenFailsTheExport) {
    SampleModel sample(wxS("Unwritable"));
    const wxString path = testenv::TempDir() + wxS("/unwritable.orvexexp");
    // A file already at the path shows whether a failed save leaves it untouched.
    testfiles::WriteBytes(path, "earlier export");
    wxString bad = wxS("Hou");
    // 0x110000 is one past the last Unicode code point, so UTF-8 has no encoding for it.
    bad += wxUniChar(0x110000);
    const wxString kept = sample.house->GetName();

    struct Case {
        const char* what;
        ModelItem* item;
        bool comment;
    };
    const Case kCases[] = {
        {"alternative", sample.house, false},
        {"criterion", sample.cost, false},
        {"rating", sample.costRating, false},
        {"comment", sample.flat, true},
    };
    // Each case spoils one text, tries a save, and restores the text so that the next case has
    // only its own bad value.
    for (const Case& c : kCases) {
        const wxString before = c.comment ? c.item->GetComments() : c.item->GetName();
        c.comment ? c.item->SetComments(bad) : c.item->SetName(bad);
        ModelXMLDocument document(sample.model.get(), nullptr, nullptr);
        EXPECT_FALSE(document.SaveFile(path)) << c.what;
        // The earlier contents survive, so a failed save does not even truncate the file.
        EXPECT_EQ("earlier export", testfiles::ReadBytes(path)) << c.what;
        c.comment ? c.item->SetComments(before) : c.item->SetName(before);
    }
    ModelXMLDocument single(sample.model.get(), nullptr, nullptr);
    sample.house->SetName(bad);
    // Writing the single item fails the same way.
    EXPECT_FALSE(single.WriteItem(sample.house));
    sample.house->SetName(kept);

    // Replacement characters are ordinary text and go through.
    sample.house->SetName(wxString(L"Hou\uFFFDse"));
    ModelXMLDocument replaced(sample.model.get(), nullptr, nullptr);
    EXPECT_TRUE(replaced.SaveFile(path));
    // U+FFFD is written as a character reference, like any non-ASCII text.
    EXPECT_NE(std::string::npos, testfiles::ReadBytes(path).find("Hou&#xFFFD;se"));
    sample.house->SetName(kept);
}

// A text parses the same from a file (in whatever encoding its declaration
// names) and from a string: the clipboard and the undo records read the
// documents that an import reads.
TEST(ModelXMLParse, FileAndStringAcceptTheSameDocuments) {
    const wxString body = wxString(L"<Model Name=\"Caf\u00E9\" VLM_XML_Version=\"2.0\"/>");
    struct Encoded {
        const char* name;
        wxString text;
        wxMBConv* conv; // how the file holds the text
        std::string bom;
    };
    // A Latin-1 file holding é as one byte, and a UTF-16 little-endian one after an FF FE
    // byte-order mark, must both parse to the same text.
    wxCSConv latin1(wxFONTENCODING_ISO8859_1);
    wxMBConvUTF16LE utf16;
    // 12 MB, in runs of blanks between elements: no single node reaches the
    // parser's own limits, which both ways keep.
    wxString spread = wxString(L"<Model Name=\"Caf\u00E9\" VLM_XML_Version=\"2.0\">");
    // Each run is 10 characters of element and 1000 blanks; 12000 runs make 12,120,000 characters,
    // the 12 MB.
    const wxString run = wxS("<Comment/>") + wxString(wxS(' '), 1000);
    for (int i = 0; i < 12000; ++i)
        spread += run;
    spread += wxS("</Model>");
    const Encoded kCases[] = {
        {"plain", body, &wxConvUTF8, ""},
        {"declared UTF-8", wxS("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body, &wxConvUTF8, ""},
        {"Latin-1", wxS("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") + body, &latin1, ""},
        {"UTF-16", wxS("<?xml version='1.0' encoding='UTF-16'?>\n") + body, &utf16, "\xFF\xFE"},
        {"12 MB of blanks", spread, &wxConvUTF8, ""},
    };
    for (const Encoded& c : kCases) {
        const wxString path = testenv::TempDir() + wxS("/same.orvexexp");
        // Encodes the text as the case's file holds it; the BOM, if any, goes in front.
        const wxCharBuffer bytes = c.text.mb_str(*c.conv);
        testfiles::WriteBytes(path, c.bom + std::string(bytes.data(), bytes.length()));
        ModelXMLDocument fromFile(nullptr, nullptr, nullptr);
        ASSERT_TRUE(fromFile.ParseFile(path)) << c.name;
        ModelXMLDocument fromString(nullptr, nullptr, nullptr);
        ASSERT_TRUE(fromString.FromString(c.text)) << c.name;
        // Whichever way the text came in, the written form is the same, with é as a character
        // reference.
        EXPECT_EQ(fromFile.ToString(), fromString.ToString()) << c.name;
        EXPECT_TRUE(fromString.ToString().Contains(wxS("Caf&#xE9;"))) << c.name;
    }
}

// A file past the size limit is refused before anything of it is read.
TEST(ModelXMLParse, OversizedFileIsRefusedUnread) {
    SampleModel sample(wxS("Oversized"));
    const wxString path = testenv::TempDir() + wxS("/huge.orvexexp");
    // The comment is never closed, so the file could not parse even if it were read.
    testfiles::WriteBytes(path, "<Model VLM_XML_Version=\"2.0\"><!--");
    // One byte past kMaxModelXmlBytes; truncate extends the file with a hole instead of written
    // data.
    ASSERT_EQ(0, truncate(path.fn_str(), static_cast<off_t>(kMaxModelXmlBytes) + 1)); // sparse: costs no disk
    ModelXMLDocument document(sample.model.get(), nullptr, nullptr);
    // Read answers ImportTooLarge rather than a parse error, and ParseFile fails too.
    EXPECT_EQ(ImportTooLarge, document.Read(path));
    EXPECT_EQ(wxS("The file is larger than 128 MB and cannot be imported."), ImportResultMessage(ImportTooLarge));
    EXPECT_FALSE(document.ParseFile(path));
    // After the refused parse the document's text is empty, not the bare declaration.
    EXPECT_EQ(wxString(), document.ToString());
}

TEST(ModelXMLWriter, SingleItemsSolutionAndError) {
    SampleModel sample(wxS("Items"));
    ModelXMLDocument dm(sample.model.get(), nullptr, nullptr);
    ASSERT_TRUE(dm.WriteItem(sample.anna));
    // A decision maker writes its name, type, stored hash and an empty Comment element.
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n<DecisionMaker Name=\"Anna\" Type=\"1\" Hash=\"") +
                  sample.anna->GetPasswordHash() + wxS("\"><Comment></Comment></DecisionMaker>\n"),
              dm.ToString());

    ModelXMLDocument weighting(sample.model.get(), nullptr, nullptr);
    ASSERT_TRUE(weighting.WriteItem(sample.weighting));
    // The weighting is written with Type 1 and names its owner by the current user's name.
    EXPECT_TRUE(weighting.ToString().StartsWith(
        wxS("<?xml version=\"1.0\"?>\n<Measurement Name=\"Weights\" Type=\"1\" DecisionMaker=\"Default User\" "
            "SubType=\"0\"><Comment></Comment><RulerValue")));

    // One ruler value on its own: the element a measurement writes per position.
    sample.model->LoadPositions(sample.costRating);
    // LoadPositions must run before positions are counted or read.
    ASSERT_GT(sample.costRating->GetPositionCount(), 0u);
    Position* position = sample.costRating->GetPosition(0);
    ModelXMLDocument one(sample.model.get(), nullptr, nullptr);
    ASSERT_TRUE(one.WriteRulerValue(position));
    // The expected text reuses FormatXmlDouble, so it tracks the writer's number form.
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n<RulerValue Name=\"") + position->GetItem()->GetName() +
                  wxS("\" Value=\"") + ModelXMLDocument::FormatXmlDouble(position->GetValue()) + wxS("\"/>\n"),
              one.ToString());
    EXPECT_FALSE(one.WriteRulerValue(nullptr));

    ModelXMLDocument nothing(nullptr, nullptr, nullptr);
    // Without a model, writing an item or the model fails.
    EXPECT_FALSE(nothing.WriteItem(nullptr));
    EXPECT_FALSE(nothing.WriteModel());

    ModelXMLDocument solution(nullptr, nullptr, nullptr);
    SolutionValueList values;
    // An empty list still succeeds, as a self-closing Solution element with the model's name.
    ASSERT_TRUE(solution.WriteSolution(values, wxS("Golden")));
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n<Solution Model=\"Golden\"/>\n"), solution.ToString());
    ModelXMLDocument solved(nullptr, nullptr, nullptr);
    values.push_back(std::make_unique<SolutionValue>(1, wxS("House"), 100.0));
    values.push_back(std::make_unique<SolutionValue>(2, wxS("Flat"), 0.0));
    ASSERT_TRUE(solved.WriteSolution(values, wxS("Golden")));
    // Alternatives are written in list order, with their values in %.16e form.
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n<Solution Model=\"Golden\"><Alternative Name=\"House\" "
                  "Value=\"1.0000000000000000e+02\"/><Alternative Name=\"Flat\" "
                  "Value=\"0.0000000000000000e+00\"/></Solution>\n"),
              solved.ToString());

    ModelXMLDocument error(nullptr, nullptr, nullptr);
    wxArrayString messages;
    messages.Add(wxS("First <one>"));
    messages.Add(wxS("Second"));
    // WriteError answers the text itself, one Message per entry, with < and > escaped.
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n<Error><Type>Import Error</Type><Message>First &lt;one&gt;</Message>"
                  "<Message>Second</Message></Error>\n"),
              error.WriteError(wxS("Import Error"), messages));
}

TEST(ModelXMLWriter, TextFormRoundTripsNamesOutsideAsciiAsCharacterReferences) {
    std::unique_ptr<Model> model = OpenModel(wxS("Unicode"));
    // One two-byte, one three-byte and one four-byte UTF-8 character; the test expects them as the
    // three references below.
    const wxString name = wxString::FromUTF8("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\xA0");
    Alternative* alternative = AddAlternative(*model, name, wxS("  two\nlines  "));
    ModelXMLDocument document(model.get(), nullptr, nullptr);
    ASSERT_TRUE(document.WriteAlternative(alternative));
    const wxString text = document.ToString();
    // Every non-ASCII character becomes a reference, so the whole text is ASCII.
    EXPECT_TRUE(text.IsAscii());
    EXPECT_TRUE(text.Contains(wxS("Caf&#xE9; &#x20AC; &#x1F3E0;")));
    // The undo record's form is the same text.
    EXPECT_EQ(std::string(text.utf8_str()), document.ToUtf8());

    // Back through the clipboard form and through a file.
    ModelXMLDocument back(nullptr, nullptr, nullptr);
    ASSERT_TRUE(back.FromString(text));
    EXPECT_EQ(text, back.ToString());
    const wxString path = testenv::TempDir() + wxS("/unicode.orvexexp");
    ModelXMLDocument exported(model.get(), nullptr, nullptr);
    ASSERT_TRUE(exported.SaveFile(path));
    // The saved file is ASCII as well, and parsing it gives the same references.
    EXPECT_TRUE(ReadText(path).IsAscii());
    ModelXMLDocument parsed(nullptr, nullptr, nullptr);
    ASSERT_TRUE(parsed.ParseFile(path));
    EXPECT_TRUE(parsed.ToString().Contains(wxS("Caf&#xE9; &#x20AC; &#x1F3E0;")));
}

// The text of thousands of items takes a moment: the progress hears of it
// as the text grows, not once it is whole.
TEST(ModelXMLWriter, TheTextOfABigDocumentIsToldAsItGrows) {
    std::unique_ptr<Model> model = OpenModel(wxS("BigText"));
    Criterion* top = AddCriterion(*model, model->GetRootCriterion(), wxS("Top"));
    {
        // One change unit holds all 500 criteria and is committed once.
        ModelChangeUnit unit(model.get());
        for (int i = 0; i < 500; ++i)
            AddCriterion(*model, top, wxString::Format(wxS("Criterion %04d"), i), true,
                         wxS("A comment long enough to make the text grow"));
        ASSERT_TRUE(unit.Commit());
    }
    ModelXMLDocument document(model.get(), nullptr, nullptr);
    ASSERT_TRUE(document.WriteCriterion(top));
    size_t told = 0;
    // Counts progress calls and answers true each time.
    document.SetProgress([&told](long long, long long) {
        ++told;
        return true;
    });
    const std::string text = document.ToUtf8();
    EXPECT_EQ(std::string(document.ToString().utf8_str()), text);
    // A report for every few kilobytes.
    EXPECT_GE(told, text.size() / 8192) << text.size();
    // It must also be more than five in all, so a lone report at the end cannot pass.
    EXPECT_GT(told, 5u);
}

TEST(ModelXMLWriter, ToStringIsEmptyAfterAFailedParse) {
    ModelXMLDocument document(nullptr, nullptr, nullptr);
    // A new document's text is just the XML declaration.
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n"), document.ToString());
    EXPECT_FALSE(document.FromString(wxS("<Model><unclosed></Model>")));
    // A failed parse leaves no text at all, in either form.
    EXPECT_EQ(wxString(), document.ToString());
    EXPECT_EQ(std::string(), document.ToUtf8());
    EXPECT_FALSE(document.WriteAlternative(nullptr));
    // An empty string parses successfully and restores the declaration-only text.
    EXPECT_TRUE(document.FromString(wxString()));
    EXPECT_EQ(wxS("<?xml version=\"1.0\"?>\n"), document.ToString());
}

// Model XML forbids document types: the entities, external files and
// expansions they bring never reach the parser's output.
TEST(ModelXMLWriter, DocumentsWithADocumentTypeAreRefused) {
    // A file with known contents: its text must never show in a parsed document.
    const wxString external = testenv::TempDir() + wxS("/secret.txt");
    {
        wxFFile secret(external, wxS("w"));
        secret.Write(wxS("top secret"));
    }
    // An external entity, nested entities each expanding the one before it tenfold, an external
    // DTD, a bare document type, an undeclared entity, and an XInclude element.
    const wxString hostile[] = {
        wxS("<?xml version=\"1.0\"?><!DOCTYPE Alternative [<!ENTITY x SYSTEM \"file://") + external +
            wxS("\">]><Alternative Name=\"a\" Type=\"0\"><Comment>&x;</Comment></Alternative>"),
        wxS("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
            "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
            "<Alternative Name=\"a\" Type=\"0\"><Comment>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</Comment></Alternative>"),
        wxS("<!DOCTYPE Alternative SYSTEM \"http://127.0.0.1:9/model.dtd\"><Alternative Name=\"a\" Type=\"0\"/>"),
        wxS("<!DOCTYPE Alternative><Alternative Name=\"a\" Type=\"0\"><Comment/></Alternative>"),
        wxS("<Alternative Name=\"a\" Type=\"0\"><Comment>&undeclared;</Comment></Alternative>"),
        wxS("<Alternative xmlns:xi=\"http://www.w3.org/2001/XInclude\" Name=\"a\" Type=\"0\"><Comment>"
            "<xi:include href=\"file://") +
            external + wxS("\" parse=\"text\"/></Comment></Alternative>"),
    };
    for (const wxString& text : hostile) {
        ModelXMLDocument document(nullptr, nullptr, nullptr);
        const bool parsed = document.FromString(text);
        // XInclude is well-formed XML, but nothing ever processes it.
        EXPECT_FALSE(document.ToString().Contains(wxS("top secret"))) << text;
        // Every text but the XInclude one must fail to parse; that one may parse, as long as the
        // file's text stays out.
        if (!text.Contains(wxS("XInclude"))) {
            EXPECT_FALSE(parsed) << text;
        }
    }
}

TEST(ModelXMLWriter, NumbersRoundTripExactlyInTheCLocaleForm) {
    // Among them are the smallest subnormal, the largest finite double, and 0.1 + 0.2, which is
    // not 0.3.
    const double values[] = {0.0,       1.0 / 3.0,        100.0,  12.25,
                             -7.5,      1e-300,           5e-324, std::numeric_limits<double>::max(),
                             0.1 + 0.2, 99.99999999999999};
    for (double value : values) {
        const wxString text = ModelXMLDocument::FormatXmlDouble(value);
        char expected[64];
        // The written form is exactly what snprintf gives with %.16e.
        std::snprintf(expected, sizeof expected, "%.16e", value);
        EXPECT_EQ(wxString::FromAscii(expected), text);
        double back = -1;
        ASSERT_TRUE(ModelXMLDocument::ParseXmlDouble(text, &back)) << text;
        // Reading it back gives the identical double, not an approximate one.
        EXPECT_EQ(value, back) << text;
    }

    struct Case {
        const char* text;
        bool finite;
        double value;
    };
    // Parsing takes the leading number and ignores blanks before it and junk after it, answering
    // true with 0 when there is no number; only non-finite values, overflow included, answer
    // false, and then the value is 0.
    const Case cases[] = {
        {"  12.5xyz", true, 12.5}, {"abc", true, 0.0},   {"", true, 0.0},       {"+3e2", true, 300.0},
        {"nan", false, 0.0},       {"-inf", false, 0.0}, {"1e999", false, 0.0}, {"Infinity", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(c.finite, ModelXMLDocument::ParseXmlDouble(wxString::FromAscii(c.text), &value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }

    // Integers parse the same way: a leading number, or 0 when there is none.
    EXPECT_EQ(42, ModelXMLDocument::ParseXmlInteger(wxS(" 42abc")));
    EXPECT_EQ(0, ModelXMLDocument::ParseXmlInteger(wxS("x")));
    EXPECT_EQ(-3, ModelXMLDocument::ParseXmlInteger(wxS("-3")));
    EXPECT_EQ(wxS("-12"), ModelXMLDocument::FormatXmlInteger(-12));
}

using testfiles::DecimalCommaLocale;

TEST(ModelXMLWriter, NumbersIgnoreADecimalCommaDesktop) {
    DecimalCommaLocale locale;
    ASSERT_TRUE(locale.IsActive()) << "no decimal-comma locale could be made";
    // The point and the exponent form stay as in the C locale.
    EXPECT_EQ(wxS("3.3333333333333331e-01"), ModelXMLDocument::FormatXmlDouble(1.0 / 3.0));
    double value = 0;
    ASSERT_TRUE(ModelXMLDocument::ParseXmlDouble(wxS("2.5000000000000000e+00"), &value));
    EXPECT_EQ(2.5, value);
    ASSERT_TRUE(ModelXMLDocument::ParseXmlDouble(wxS("2,5"), &value));
    EXPECT_EQ(2.0, value); // a comma ends the number, as in every file we write
}

} // namespace
