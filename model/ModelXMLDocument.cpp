// The document itself, its text form and the writer.
#include "model/ModelXMLDocument.h"

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ItemCommandsInterface.h"
#include "storage/SolutionContainer.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <wx/file.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// Written as the VLM_XML_Version attribute of every Model element that WriteModel makes.
const char* const kVersion = "2.0";
// Elements written between two progress reports.
constexpr long long kWriteProgressEvery = 64;

// Restores the current element when a write operation returns, on success
// and on failure alike, so that the next sibling lands in the right place.
class CurrentElementScope {
public:
    // Holds a reference to the document's current-element field and a copy of its value at entry;
    // the destructor writes that copy back. For example, WriteCriterion's NewElement moves
    // current_ to the new Criterion element, so child criteria and measurements nest inside it.
    // When it returns, current_ is back at the parent, so the next sibling criterion is added
    // beside it rather than inside.
    explicit CurrentElementScope(xmlNodePtr& current) : current_(current), saved_(current) {}
    ~CurrentElementScope() { current_ = saved_; }

private:
    xmlNodePtr& current_;
    xmlNodePtr saved_;
};

// Made once as a function-local static, shared by every ParseXmlDouble call and never freed.
// strtod_l with it takes "." as the decimal point, whatever locale the process runs in.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

// Maps an ImportResult code to the user's text; the 128 MB in the ImportTooLarge text is
// kMaxModelXmlBytes, 128 * 1024 * 1024 bytes.
wxString ImportResultMessage(int code) {
    switch (code) {
        case ImportSucceeded:
            return wxS("The model data was successfully imported.");
        case ImportFileMissing:
            return wxS("The specified file does not exist.");
        case ImportVersionUnsupported:
            return wxS("The file version is not supported ");
        case ImportSyntaxError:
            return wxS("The import file contains syntax errors.");
        case ImportInvalidData:
            return wxS("The model data could not be parsed; the data is invalid or could not be imported.");
        case ImportTooLarge:
            return wxS("The file is larger than 128 MB and cannot be imported.");
        default:
            return wxString();
    }
}

// ---- construction ----

ModelXMLDocument::ModelXMLDocument(Model* model, ItemCommandsInterface* controller, ConfirmActionFunction confirm) {
    // The list points into rules_, a member of this object, so it owns nothing and stays valid as
    // long as the document does; Bind walks it to give each of the six rules the model and the
    // confirm function.
    ruleList_ = {&rules_.alternatives, &rules_.criteria,           &rules_.decisionMakers,
                 &rules_.measurements, &rules_.ratingAlternatives, &rules_.weightingCriteria};
    Bind(model, controller, confirm);
    // An empty text gives an empty document, so a writer has a document_ for NewElement to set its
    // first element as the root of.
    FromString(wxString());
    skippedValues_ = false;
    // Only the rating and weighting rules are given MergeKeep and MergeAsk here; the other four
    // keep the mode they were constructed with.
    rules_.ratingAlternatives.SetMode(MergeKeep, MergeAsk);
    rules_.weightingCriteria.SetMode(MergeKeep, MergeAsk);
}

ModelXMLDocument::~ModelXMLDocument() {
    // Frees the tree first, then Bind with nulls takes the model and confirm function back from
    // every rule, so no rule keeps them past this document.
    ClearDocument();
    Bind(nullptr, nullptr, nullptr);
}

void ModelXMLDocument::Bind(Model* model, ItemCommandsInterface* controller, const ConfirmActionFunction& confirm) {
    model_ = model;
    controller_ = controller;
    alternativesSelected_ = false;
    if (model) {
        filter_.SetModel(model);
        // Only once: a second entry of the same user would make the count
        // test take the selection for "every decision maker".
        const DecisionMaker& user = model->GetCurrentUser();
        // FindByName looks for the user's name among the filter's decision makers; only when it is
        // absent is the user added, by ID and name.
        if (!filter_.FindByName(filter_.GetDecisionMakers(), user.GetName(), nullptr))
            filter_.AddDecisionMaker(ModelItemID(user.GetID(), user.GetName()));
    }
    for (XMLParseRule* rule : ruleList_) {
        rule->SetModel(model);
        rule->SetConfirmFunction(confirm);
    }
}

ModelItemFilter& ModelXMLDocument::GetFilter() {
    // Selecting every alternative is put off to the first call after Bind, which clears the flag;
    // without a model nothing is selected, yet the flag is still set.
    if (!alternativesSelected_ && model_)
        filter_.SelectAllAlternatives();
    alternativesSelected_ = true;
    return filter_;
}

void ModelXMLDocument::ClearDocument() {
    if (document_)
        xmlFreeDoc(document_);
    // Freeing the document frees every node in it, so current_ is cleared as well, or it would
    // point into freed memory.
    document_ = nullptr;
    current_ = nullptr;
}

wxString ModelXMLDocument::ToString() const {
    if (!document_)
        return wxString();
    xmlChar* text = nullptr;
    int size = 0;
    // libxml allocates the buffer; it is decoded as UTF-8 using the returned size and then
    // released with xmlFree.
    xmlDocDumpMemory(document_, &text, &size);
    if (!text)
        return wxString();
    const wxString result = wxString::FromUTF8(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
    xmlFree(text);
    return result;
}

std::string ModelXMLDocument::ToUtf8() const {
    std::string text;
    if (!document_)
        return text;
    // The writer hands its buffer over a few kilobytes at a time: the text
    // of thousands of items takes a moment, told as it grows.
    struct Sink {
        std::string* text;
        const std::function<bool(long long, long long)>* progress;
        long long written;
    } sink{&text, &progress_, elementsWritten_};
    // Called by libxml for each chunk it writes: appends the bytes, tells the progress function
    // with a total of 0 (none known), and returns the length so the whole chunk counts as written.
    const auto write = [](void* context, const char* buffer, int length) {
        auto* to = static_cast<Sink*>(context);
        to->text->append(buffer, static_cast<size_t>(length));
        if (*to->progress)
            (*to->progress)(to->written, 0);
        return length;
    };
    // As xmlDocDumpMemory writes it: unindented, with no encoding named, so
    // that characters outside ASCII go as character references.
    xmlSaveCtxtPtr save = xmlSaveToIO(write, nullptr, &sink, nullptr, 0);
    if (!save)
        return std::string();
    const bool saved = xmlSaveDoc(save, document_) >= 0;
    // The close is made even when the save failed, so the context is always released; on either
    // failure the partial text is dropped and an empty string is returned, as when there is no
    // document.
    if (xmlSaveClose(save) < 0 || !saved)
        return std::string();
    return text;
}

// ---- numbers ----

wxString ModelXMLDocument::FormatXmlInteger(int value) {
    // Plain decimal text, e.g. -3 gives "-3".
    return wxString::Format(wxS("%d"), value);
}

wxString ModelXMLDocument::FormatXmlDouble(double value) {
    // to_chars never looks at the locale, so a desktop with a decimal comma
    // writes the same text as any other.
    char buffer[64];
    // Scientific form with 16 digits after the point, 17 significant in all, e.g. 0.1 gives
    // "1.0000000000000001e-01", which reads back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
    if (result.ec != std::errc())
        return wxString();
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

long ModelXMLDocument::ParseXmlInteger(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // "12abc" gives 12 and "abc" gives 0; a value out of range is clamped by strtol to LONG_MAX or
    // LONG_MIN.
    const long value = std::strtol(utf8.data(), nullptr, 10);
    return value;
}

bool ModelXMLDocument::ParseXmlDouble(const wxString& text, double* value) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The C locale reads "2,5" as 2, stopping at the comma. "1e400" overflows to infinity, so
    // *value becomes 0 and the result is false.
    const double parsed = strtod_l(utf8.data(), nullptr, CLocale());
    if (value)
        *value = std::isfinite(parsed) ? parsed : 0.0;
    return std::isfinite(parsed);
}

// ---- writing helpers ----

const unsigned char* ModelXMLDocument::ToXmlChars(const wxString& text) {
    // A character that UTF-8 cannot hold (a surrogate, a value above
    // U+10FFFF) has no text to write: no text rather than an empty one.
    for (const wxUniChar c : text) {
        // Each code point is checked before conversion: e.g. U+D800 gives null, so SetAttribute
        // and AddTextChild return false instead of writing a damaged value.
        const wxUint32 code = c.GetValue();
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return nullptr;
    }
    // The buffer lives in conversion_, so the returned pointer stays valid only until the next
    // ToXmlChars call; an empty text yields a pointer to an empty string, not null.
    conversion_ = text.utf8_str();
    if (!text.empty() && conversion_.length() == 0)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(conversion_.data());
}

bool ModelXMLDocument::SetAttribute(xmlNodePtr element, const char* name, const wxString& value) {
    const unsigned char* chars = ToXmlChars(value);
    // libxml copies the value into the attribute, so the next call may reuse conversion_.
    return chars && xmlNewProp(element, BAD_CAST name, chars);
}

bool ModelXMLDocument::AddTextChild(xmlNodePtr element, const char* name, const wxString& text) {
    const unsigned char* chars = ToXmlChars(text);
    // xmlNewTextChild escapes markup characters, so a comment holding "<" or "&" is written as
    // text.
    return chars && xmlNewTextChild(element, nullptr, BAD_CAST name, chars);
}

xmlNodePtr ModelXMLDocument::NewElement(const char* name) {
    if (!document_)
        return nullptr;
    // Writing a criterion that holds thousands takes a moment too.
    if (progress_ && ++elementsWritten_ % kWriteProgressEvery == 0)
        progress_(elementsWritten_, 0);
    // The new element becomes a child of the current one and the new current element; the caller's
    // CurrentElementScope moves current_ back afterwards.
    if (current_) {
        xmlNodePtr element = xmlNewChild(current_, nullptr, BAD_CAST name, nullptr);
        if (element)
            current_ = element;
        return element;
    }
    // With no current element, the new element becomes the document root, and any previous root is
    // unlinked and freed.
    xmlNodePtr element = xmlNewDocNode(document_, nullptr, BAD_CAST name, nullptr);
    if (!element)
        return nullptr;
    if (xmlNodePtr old = xmlDocSetRootElement(document_, element)) {
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    current_ = element;
    return element;
}

bool ModelXMLDocument::WriteNameComment(xmlNodePtr element, ModelItem* item) {
    if (!element || !item)
        return false;
    // An item written without its name would come back as another item.
    return SetAttribute(element, "Name", item->GetName()) && AddTextChild(element, "Comment", item->GetComments());
}

// ---- writing ----

bool ModelXMLDocument::WriteAlternative(Alternative* alternative) {
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("Alternative");
    if (!element || !alternative || !WriteNameComment(element, alternative))
        return false;
    // Type is 1 for a reference alternative, 0 for an ordinary one.
    SetAttribute(element, "Type", FormatXmlInteger(alternative->IsReference() ? 1 : 0));
    return true;
}

bool ModelXMLDocument::WriteAlternatives(const AlternativeArray* alternatives) {
    if (!alternatives)
        return true;
    for (Alternative* alternative : *alternatives) {
        if (!alternative)
            continue;
        // Reference alternatives are written whatever the filter says; ordinary ones only when
        // their name is selected.
        if (!alternative->IsReference() && !GetFilter().IsAlternativeSelected(alternative->GetName()))
            continue;
        if (!WriteAlternative(alternative))
            return false;
    }
    return true;
}

bool ModelXMLDocument::WriteDecisionMaker(DecisionMaker* decisionMaker) {
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("DecisionMaker");
    if (!element || !decisionMaker || !WriteNameComment(element, decisionMaker))
        return false;
    SetAttribute(element, "Type", FormatXmlInteger(decisionMaker->GetType()));
    // The Type and Hash results are not checked, so a failed attribute here does not fail the
    // write.
    SetAttribute(element, "Hash", decisionMaker->GetPasswordHash());
    return true;
}

bool ModelXMLDocument::WriteCriterion(Criterion* criterion) {
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("Criterion");
    if (!element || !criterion || !WriteNameComment(element, criterion))
        return false;
    // LoadCriterion is called before the subtree is walked, so whatever it loads is in place for
    // the loops below.
    if (controller_)
        controller_->LoadCriterion(criterion, false);
    SetAttribute(element, "IsPreferenceIncreasing", FormatXmlInteger(criterion->IsPreferredHigher() ? 1 : 0));

    // Child criteria come first, each nested recursively in this element, then the measurements of
    // selected decision makers only; the first failure ends both loops.
    bool ok = true;
    for (size_t i = 0; ok && i < criterion->GetChildCount(); ++i)
        ok = WriteCriterion(criterion->GetChild(i));
    for (size_t i = 0; ok && i < criterion->GetMeasurementCount(); ++i) {
        Measurement* measurement = criterion->GetMeasurement(i);
        if (!measurement || !measurement->GetDecisionMaker() ||
            !filter_.IsDecisionMakerSelected(measurement->GetDecisionMaker()->GetName()))
            continue;
        ok = WriteMeasurement(measurement);
    }
    return ok;
}

// A rating keeps the values of the selected alternatives. Reference
// alternatives are never in the selection, which holds ordinary ones only,
// yet every one of them is exported: their values on reference ratings go
// with them.
bool ModelXMLDocument::IsWrittenRatingValue(Position* position) {
    if (!position)
        return false;
    ModelItem* item = position->GetItem();
    if (item && item->GetItemKind() == ItemKindAlternative && static_cast<Alternative*>(item)->IsReference())
        return true;
    return GetFilter().IsAlternativeSelected(position->GetItemName());
}

bool ModelXMLDocument::WriteRulerValueElement(Position* position) {
    if (!position)
        return false;
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("RulerValue");
    if (!element)
        return false;
    // Name is the position's item name, or an empty text when it has no item; Value is in
    // FormatXmlDouble's form.
    return SetAttribute(element, "Name", position->GetItem() ? position->GetItem()->GetName() : wxString()) &&
           SetAttribute(element, "Value", FormatXmlDouble(position->GetValue()));
}

bool ModelXMLDocument::WriteMeasurement(Measurement* measurement) {
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("Measurement");
    if (!element || !measurement || !measurement->GetDecisionMaker() || !WriteNameComment(element, measurement))
        return false;
    // Positions are loaded before they are counted, so GetPositionCount below sees them.
    if (model_)
        model_->LoadPositions(measurement);
    const MeasurementKind kind = measurement->GetMeasurementKind();
    SetAttribute(element, "Type", FormatXmlInteger(kind));
    if (!SetAttribute(element, "DecisionMaker", measurement->GetDecisionMaker()->GetName()))
        return false;
    SetAttribute(element, "SubType", FormatXmlInteger(measurement->IsReference() ? 1 : 0));

    for (size_t i = 0; i < measurement->GetPositionCount(); ++i) {
        Position* position = measurement->GetPosition(i);
        // Only ratings are filtered by IsWrittenRatingValue; the other measurement kinds write
        // every position.
        if (kind == MeasurementRating && !IsWrittenRatingValue(position))
            continue;
        if (!WriteRulerValueElement(position))
            return false;
    }
    return true;
}

bool ModelXMLDocument::WriteRulerValue(Position* position) {
    return WriteRulerValueElement(position);
}

bool ModelXMLDocument::WriteItem(ModelItem* item) {
    if (!item)
        return false;
    // The four measurement kinds share WriteMeasurement; any unlisted kind returns false without
    // writing.
    switch (item->GetItemKind()) {
        case ItemKindRating:
        case ItemKindWeighting:
        case ItemKindReferenceRating:
        case ItemKindDMWeighting:
            return WriteMeasurement(static_cast<Measurement*>(item));
        case ItemKindAlternative:
            return WriteAlternative(static_cast<Alternative*>(item));
        case ItemKindCriterion:
            return WriteCriterion(static_cast<Criterion*>(item));
        case ItemKindDecisionMaker:
            return WriteDecisionMaker(static_cast<DecisionMaker*>(item));
        default:
            return false;
    }
}

bool ModelXMLDocument::WriteModel() {
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("Model");
    if (!element || !model_)
        return false;
    // Only a model owner's export carries the reference alternatives and reference ratings.
    const bool owner = model_->GetCurrentUser().GetRole() == Role::ModelOwner;
    SetAttribute(element, "Name", model_->GetName());
    SetAttribute(element, "VLM_XML_Version", wxString::FromAscii(kVersion));

    const DecisionMakerArray* decisionMakers = model_->GetDecisionMakers().GetAll();
    if (!decisionMakers)
        return false;
    for (DecisionMaker* decisionMaker : *decisionMakers) {
        if (!decisionMaker || !filter_.IsDecisionMakerSelected(decisionMaker->GetName()))
            continue;
        if (!WriteDecisionMaker(decisionMaker))
            return false;
    }
    if (!WriteAlternatives(model_->GetAlternatives()))
        return false;
    if (owner) {
        if (!WriteAlternatives(model_->GetReferenceAlternatives()))
            return false;
        if (const MeasurementArray* references = model_->GetReferenceRatings()) {
            for (Measurement* measurement : *references)
                if (!WriteMeasurement(measurement))
                    return false;
        }
    }
    // The filter's criterion is written with its whole subtree; with none, the result is false,
    // though the elements already added stay in the document.
    Criterion* criterion = filter_.GetCriterion();
    return criterion && WriteCriterion(criterion);
}

bool ModelXMLDocument::SaveFile(const wxString& path) {
    if (!WriteModel() || !document_)
        return false;
    xmlChar* text = nullptr;
    int size = 0;
    // Indented, unlike ToString and ToUtf8.
    xmlDocDumpFormatMemory(document_, &text, &size, 1);
    if (!text)
        return false;
    // wxTempFile writes beside the target and Commit renames it over the target; a temp file that
    // is never committed is discarded.
    wxTempFile file;
    const bool saved = file.Open(path) && file.Write(text, static_cast<size_t>(size)) && file.Flush() && file.Commit();
    xmlFree(text);
    return saved;
}

bool ModelXMLDocument::WriteSolution(const std::vector<std::unique_ptr<SolutionValue>>& values,
                                     const wxString& modelName) {
    CurrentElementScope scope(current_);
    xmlNodePtr element = NewElement("Solution");
    if (!element)
        return false;
    SetAttribute(element, "Model", modelName);
    for (const auto& value : values) {
        if (!value)
            continue;
        // Added with xmlNewChild rather than NewElement, so these children neither move current_
        // nor count toward progress.
        xmlNodePtr child = xmlNewChild(element, nullptr, BAD_CAST "Alternative", nullptr);
        if (!child)
            return false;
        if (!SetAttribute(child, "Name", value->name))
            return false;
        SetAttribute(child, "Value", FormatXmlDouble(value->value));
    }
    return true;
}

wxString ModelXMLDocument::WriteError(const wxString& type, const wxArrayString& messages) {
    {
        // The inner block ends the scope before ToString, restoring current_; the text returned is
        // the whole document, not only the Error element.
        CurrentElementScope scope(current_);
        xmlNodePtr element = NewElement("Error");
        if (!element)
            return wxString();
        AddTextChild(element, "Type", type);
        for (const wxString& message : messages)
            AddTextChild(element, "Message", message);
    }
    return ToString();
}
