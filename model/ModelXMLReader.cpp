// Parsing model XML safely and reading it into the open model.
#include "model/ModelXMLDocument.h"

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ItemCommandsInterface.h"
#include "model/ModelTexts.h"
#include "model/ModelChangeUnit.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

bool IsBlank(xmlNodePtr node) {
    return node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && xmlIsBlankNode(node);
}

bool IsElement(xmlNodePtr node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && !node->ns && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNodePtr SkipBlank(xmlNodePtr node) {
    while (IsBlank(node))
        node = node->next;
    return node;
}

// The elements that a whole-model read counts as it goes: its items and
// ruler values. Iterative: criteria nest deep.
long long CountReadElements(xmlNodePtr root) {
    long long count = 0;
    std::vector<xmlNodePtr> pending;
    if (root)
        pending.push_back(root->children);
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE || IsElement(node, "Comment"))
                continue;
            if (IsElement(node, "Alternative") || IsElement(node, "Criterion") || IsElement(node, "Measurement") ||
                IsElement(node, "RulerValue") || IsElement(node, "DecisionMaker"))
                ++count;
            if (node->children)
                pending.push_back(node->children);
        }
    }
    return count;
}

// Often enough that the window's progress stays smooth; the function looks
// at the clock itself.
constexpr long long kProgressEvery = 64;
constexpr long long kParseProgressEvery = 1024;

// A document type declaration is where entities, external subsets and their
// expansion come from; model XML has none, so the parser stops at the first
// sign of one instead of building it.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// Names read from XML meet the same rule as typed ones, and a control
// character, which typing strips, refuses them outright.
bool IsAcceptableName(const wxString& name) {
    for (wxUniChar c : name)
        if (c < 32)
            return false;
    return ModelItem::IsValidName(name);
}

wxString CleanComment(wxString comment) {
    return StripControlCharacters(comment, false);
}

wxString TextContent(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    if (!content)
        return wxString();
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// Removes the encoding pseudo-attribute from an XML declaration at the start
// of utf8, leaving everything else as it was.
void DropDeclaredEncoding(std::string& utf8) {
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.erase(0, 3);
    if (utf8.compare(0, 5, "<?xml") != 0)
        return;
    const size_t end = utf8.find("?>");
    if (end == std::string::npos)
        return;
    size_t name = utf8.find("encoding", 5);
    if (name == std::string::npos || name > end)
        return;
    size_t quote = utf8.find_first_of("\"'", name);
    if (quote == std::string::npos || quote > end)
        return;
    const size_t close = utf8.find(utf8[quote], quote + 1);
    if (close == std::string::npos || close > end)
        return;
    size_t from = name;
    while (from > 5 &&
           (utf8[from - 1] == ' ' || utf8[from - 1] == '\t' || utf8[from - 1] == '\r' || utf8[from - 1] == '\n'))
        --from;
    utf8.erase(from, close + 1 - from);
}

// Watches the text of Comment elements as the parser delivers it and stops
// the parse once one is longer than an item's comment may be: a document
// with a comment of megabytes is refused at its first kilobytes instead of
// after the whole tree is built. The length is counted as the model counts
// a comment: control characters other than tab and line feed dropped, ASCII
// white space at both ends trimmed, UTF-16 code units. The parser's own
// handlers still build the tree. Given a progress function, it tells it now
// and then how many elements have been parsed, of an unknown number, and
// stops the parse when it answers false.
class CommentWatch {
public:
    using Progress = std::function<bool(long long, long long)>;
    CommentWatch(xmlParserCtxtPtr context, const Progress& progress) : context_(context), progress_(progress) {
        xmlSAXHandlerPtr sax = context->sax;
        start_ = sax->startElementNs;
        end_ = sax->endElementNs;
        characters_ = sax->characters;
        cdata_ = sax->cdataBlock;
        context->_private = this;
        sax->startElementNs = &CommentWatch::OnStart;
        sax->endElementNs = &CommentWatch::OnEnd;
        sax->characters = &CommentWatch::OnCharacters;
        sax->cdataBlock = &CommentWatch::OnCData;
    }
    CommentWatch(const CommentWatch&) = delete;
    CommentWatch& operator=(const CommentWatch&) = delete;

    bool Refused() const { return refused_; }
    bool Stopped() const { return stopped_; }

private:
    static CommentWatch* Of(void* context) {
        return static_cast<CommentWatch*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    static void OnStart(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                        int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                        const xmlChar** attributes) {
        CommentWatch* watch = Of(context);
        if (watch->progress_ && ++watch->elements_ % kParseProgressEvery == 0 &&
            !watch->progress_(watch->elements_, 0)) {
            watch->stopped_ = true;
            // Stopping frees the parser's input, which the names point into:
            // nothing of this element may be handed on.
            xmlStopParser(watch->context_);
            return;
        }
        if (watch->depth_ > 0) {
            // Text of elements inside a comment is part of its content.
            ++watch->depth_;
        } else if (!uri && xmlStrcmp(localName, BAD_CAST "Comment") == 0) {
            watch->depth_ = 1;
            watch->units_ = 0;
            watch->pendingSpace_ = 0;
        }
        if (watch->start_)
            watch->start_(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    }

    static void OnEnd(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
        CommentWatch* watch = Of(context);
        if (watch->depth_ > 0)
            --watch->depth_;
        if (watch->end_)
            watch->end_(context, localName, prefix, uri);
    }

    static void OnCharacters(void* context, const xmlChar* text, int length) {
        CommentWatch* watch = Of(context);
        if (watch->Count(text, length) && watch->characters_)
            watch->characters_(context, text, length);
    }

    static void OnCData(void* context, const xmlChar* text, int length) {
        CommentWatch* watch = Of(context);
        if (watch->Count(text, length) && watch->cdata_)
            watch->cdata_(context, text, length);
    }

    // False once the comment is too long; the parser is stopped then.
    bool Count(const xmlChar* text, int length) {
        if (depth_ == 0 || refused_)
            return !refused_;
        for (int i = 0; i < length;) {
            const unsigned char lead = text[i];
            // The parser hands over valid UTF-8: the lead byte gives the
            // length, and only four-byte characters take two code units.
            const int bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const size_t units = bytes == 4 ? 2 : 1;
            i += bytes;
            if (lead == ' ' || (lead >= '\t' && lead <= '\r')) {
                // White space counts once something follows it.
                if (units_ > 0 && (lead == ' ' || lead == '\t' || lead == '\n'))
                    pendingSpace_ += units;
                continue;
            }
            if (lead < 32)
                continue;
            units_ += pendingSpace_ + units;
            pendingSpace_ = 0;
            if (units_ > static_cast<size_t>(ModelItem::MaxCommentsLength)) {
                refused_ = true;
                xmlStopParser(context_);
                return false;
            }
        }
        return true;
    }

    xmlParserCtxtPtr context_;
    const Progress& progress_;
    long long elements_ = 0;
    bool stopped_ = false;
    startElementNsSAX2Func start_ = nullptr;
    endElementNsSAX2Func end_ = nullptr;
    charactersSAXFunc characters_ = nullptr;
    cdataBlockSAXFunc cdata_ = nullptr;
    int depth_ = 0;           // inside a Comment element when above 0
    size_t units_ = 0;        // its length so far, trailing white space aside
    size_t pendingSpace_ = 0; // white space since its last other character
    bool refused_ = false;
};

wxString MeasurementLine(const Measurement& measurement, Criterion* criterion) {
    wxString line = wxString::Format(wxS("%s \"%s\""), measurement.GetKindName(), measurement.GetName());
    if (criterion)
        line += wxString::Format(wxS(" (%s)"), criterion->GetPath());
    return line;
}

} // namespace

/// Marks the reads that a user of the document starts: the outermost one
/// resets what the previous read left out and checks the element before
/// anything changes.
class ModelXMLReadScope {
public:
    explicit ModelXMLReadScope(ModelXMLDocument* document) : document_(document) {
        outer_ = document_->readDepth_++ == 0;
        if (outer_) {
            document_->skippedValues_ = false;
            document_->leftOutItems_ = false;
            document_->leftOut_.Clear();
        }
    }
    ~ModelXMLReadScope() { --document_->readDepth_; }
    /// False when this is the outermost read and the element fails the checks.
    bool Accepts(xmlNodePtr element) const { return !outer_ || document_->Validate(element); }

private:
    ModelXMLDocument* document_;
    bool outer_ = false;
};

// ---- parsing ----

bool ModelXMLDocument::Parse(const char* data, size_t size, const char* encoding) {
    if (size > static_cast<size_t>(INT_MAX))
        return false;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return false;
    context->sax->internalSubset = RefuseDocumentType;
    CommentWatch comments(context, progress_);
    // No network, no DTD loading, no entity substitution, no XInclude, and
    // the library's own size and depth limits.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr document = xmlCtxtReadMemory(context, data, static_cast<int>(size), nullptr, encoding, options);
    // A stopped parse hands back the part it built, still "well formed".
    const bool wellFormed = context->wellFormed != 0 && !comments.Refused() && !comments.Stopped();
    refusedComment_ = comments.Refused();
    xmlFreeParserCtxt(context);
    if (document && (!wellFormed || document->intSubset || document->extSubset || !xmlDocGetRootElement(document))) {
        xmlFreeDoc(document);
        document = nullptr;
    }
    // Written again, the document carries no encoding declaration and
    // character references for everything outside ASCII, as a new one does.
    if (document && document->encoding) {
        xmlFree(const_cast<xmlChar*>(document->encoding));
        document->encoding = nullptr;
    }
    document_ = document;
    current_ = document ? xmlDocGetRootElement(document) : nullptr;
    return document_ != nullptr;
}

bool ModelXMLDocument::FromString(const wxString& text) {
    if (text.empty())
        return FromUtf8(std::string());
    std::string utf8(text.utf8_str().data());
    // A text that UTF-8 cannot hold parses as nothing, not as a new document.
    if (utf8.empty()) {
        ClearDocument();
        return false;
    }
    return FromUtf8(std::move(utf8));
}

bool ModelXMLDocument::FromUtf8(std::string utf8) {
    ClearDocument();
    if (utf8.empty()) {
        document_ = xmlNewDoc(BAD_CAST "1.0");
        return document_ != nullptr;
    }
    if (utf8.size() > kMaxModelXmlBytes)
        return false;
    // The text is decoded already: an encoding that its declaration names
    // (UTF-16, Latin-1, ...) no longer describes these bytes, and would make
    // the parser refuse a text that Read takes from a file. Without it the
    // bytes parse as UTF-8, as they are, by the same path as a file.
    DropDeclaredEncoding(utf8);
    return Parse(utf8.data(), utf8.size(), nullptr);
}

bool ModelXMLDocument::ParseFile(const wxString& path) {
    ClearDocument();
    // The file is read here rather than by the library, which would also
    // take URLs and unpack compressed files on its own.
    wxFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, wxFile::read))
        return false;
    const wxFileOffset length = file.Length();
    if (length < 0 || static_cast<wxULongLong_t>(length) > kMaxModelXmlBytes)
        return false;
    wxCharBuffer data(static_cast<size_t>(length));
    if (length > 0 && file.Read(data.data(), static_cast<size_t>(length)) != static_cast<ssize_t>(length))
        return false;
    return Parse(data.data(), static_cast<size_t>(length), nullptr);
}

int ModelXMLDocument::Read(const wxString& path) {
    // A file that does not parse leaves nothing of an earlier read behind either.
    skippedValues_ = false;
    leftOutItems_ = false;
    leftOut_.Clear();
    refusedComment_ = false;
    failureTold_ = false;
    if (wxFileName::FileExists(path) &&
        static_cast<wxULongLong_t>(wxFileName::GetSize(path).GetValue()) > kMaxModelXmlBytes) {
        ClearDocument();
        return ImportTooLarge;
    }
    if (!ParseFile(path)) {
        if (refusedComment_)
            return ImportInvalidData;
        return wxFileName::FileExists(path) ? ImportSyntaxError : ImportFileMissing;
    }
    return ReadModel();
}

// ---- reading helpers ----

bool ModelXMLDocument::GetAttribute(xmlNodePtr element, const char* name, wxString* value) const {
    if (!element || element->type != XML_ELEMENT_NODE)
        return false;
    xmlChar* text = xmlGetNoNsProp(element, BAD_CAST name);
    if (!text)
        return false;
    if (value)
        *value = wxString::FromUTF8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return true;
}

xmlNodePtr ModelXMLDocument::ChildElement(xmlNodePtr element, int n) {
    if (!element)
        return nullptr;
    xmlNodePtr node = SkipBlank(element->children);
    for (int i = 0; node && i < n; ++i)
        node = SkipBlank(node->next);
    return node;
}

bool ModelXMLDocument::Proceed() {
    ++elementsRead_;
    return elementsRead_ % kProgressEvery != 0 || Tell();
}

bool ModelXMLDocument::Tell() {
    return !progress_ || progress_(elementsRead_, elementsTotal_);
}

void ModelXMLDocument::Advance() {
    current_ = current_ ? SkipBlank(current_->next) : nullptr;
}

bool ModelXMLDocument::ReadNameComment(xmlNodePtr element, ModelItem* item) {
    wxString name;
    const bool hasName = GetAttribute(element, "Name", &name);
    xmlNodePtr first = ChildElement(element, 0);
    const bool hasComment = IsElement(first, "Comment");
    const wxString comment = hasComment ? CleanComment(TextContent(first)) : wxString();
    if (item) {
        item->SetName(name);
        item->SetComments(comment);
    }
    return hasName && hasComment;
}

void ModelXMLDocument::LeaveOut(const wxString& line) {
    leftOut_.Add(line);
}

wxString ModelXMLDocument::LeftOutMessage() const {
    if (leftOut_.IsEmpty())
        return wxString();
    // Enough lines to see what happened without a box taller than the screen.
    const size_t shown = 15;
    wxString message = _("The model data was imported, but these items were left out:");
    for (size_t i = 0; i < leftOut_.GetCount() && i < shown; ++i)
        message += wxS("\n") + leftOut_[i];
    if (leftOut_.GetCount() > shown)
        message += wxString::Format(_("\n... and %u more."), static_cast<unsigned>(leftOut_.GetCount() - shown));
    return message;
}

// ---- checks before reading ----

bool ModelXMLDocument::Validate(xmlNodePtr element) {
    if (!element || element->type != XML_ELEMENT_NODE)
        return true;
    // Thousands of items take a moment to check before the read begins.
    if (progress_ && ++elementsChecked_ % kParseProgressEvery == 0 && !progress_(elementsChecked_, 0))
        return false;
    if (!ValidateItemElement(element))
        return false;
    for (xmlNodePtr child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && !Validate(child))
            return false;
    return true;
}

bool ModelXMLDocument::IsReadable() {
    return current_ && Validate(current_);
}

bool ModelXMLDocument::ValidateItemElement(xmlNodePtr element) {
    wxString text;
    const bool item = IsElement(element, "Alternative") || IsElement(element, "Criterion") ||
                      IsElement(element, "Measurement") || IsElement(element, "DecisionMaker");
    if (item) {
        if (GetAttribute(element, "Name", &text) && !IsAcceptableName(text))
            return false;
        xmlNodePtr first = ChildElement(element, 0);
        if (IsElement(first, "Comment") && !ModelItem::IsValidComments(CleanComment(TextContent(first))))
            return false;
    }
    if (IsElement(element, "Alternative")) {
        if (GetAttribute(element, "Type", &text)) {
            const long type = ParseXmlInteger(text);
            if (type != 0 && type != 1)
                return false;
        }
    } else if (IsElement(element, "Measurement")) {
        long kind = MeasurementRating;
        if (GetAttribute(element, "Type", &text)) {
            kind = ParseXmlInteger(text);
            if (kind < MeasurementRating || kind > MeasurementDMWeighting)
                return false;
        }
        if (GetAttribute(element, "SubType", &text) && !text.empty()) {
            const long subType = ParseXmlInteger(text);
            if (subType != 0 && subType != 1)
                return false;
            // Only a rating can be a reference rating, and reference ratings
            // belong to no criterion.
            if (subType == 1 && (kind != MeasurementRating || IsElement(element->parent, "Criterion")))
                return false;
        }
        if (GetAttribute(element, "DecisionMaker", &text) && !IsAcceptableName(text))
            return false;
        // One position per item: a name twice on one ruler is refused.
        // Alternatives and decision makers match ignoring case, criteria exactly.
        std::set<wxString> names;
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (!IsElement(child, "RulerValue") || !GetAttribute(child, "Name", &text))
                continue;
            if (kind != MeasurementCriteriaWeighting)
                text.MakeLower();
            if (!names.insert(text).second)
                return false;
        }
    } else if (IsElement(element, "RulerValue")) {
        if (GetAttribute(element, "Name", &text) && !IsAcceptableName(text))
            return false;
        double value = 0;
        if (GetAttribute(element, "Value", &text)) {
            if (!ParseXmlDouble(text, &value))
                return false;
            // Weights cannot be negative, here as on the ruler.
            wxString kind;
            if (value < 0 && IsElement(element->parent, "Measurement") &&
                GetAttribute(element->parent, "Type", &kind) && ParseXmlInteger(kind) != MeasurementRating)
                return false;
        }
    }
    return true;
}

// ---- reading ----

int ModelXMLDocument::ReadModel() {
    ModelXMLReadScope scope(this);
    const bool validStart = IsElement(current_, "Model") && model_;
    criterionNames_.Clear();
    alternativeNames_.Clear();
    decisionMakerNames_.Clear();
    failureTold_ = false;

    int failure = ImportInvalidData;
    bool reading = false;
    if (validStart) {
        wxString version;
        if (GetAttribute(current_, "VLM_XML_Version", &version)) {
            if (version == wxS("2.0"))
                reading = true;
            else
                failure = ImportVersionUnsupported;
        }
    }
    if (reading && !scope.Accepts(current_))
        reading = false;

    // The whole read is one unit in the model file: thousands of rows go in
    // with one commit, and a read that fails half way takes back all it
    // wrote.
    std::unique_ptr<ModelChangeUnit> unit;
    if (reading) {
        unit = std::make_unique<ModelChangeUnit>(model_);
        reading = unit->IsActive();
    }
    const bool started = reading;
    // The change log and the output pane hear of the read's items only once
    // the read stands: a rolled-back import must not leave lines for items
    // that never were.
    if (started && controller_)
        controller_->HoldLines();

    elementsRead_ = 0;
    elementsTotal_ = reading && progress_ ? CountReadElements(current_) : 0;
    if (reading) {
        current_ = ChildElement(current_, 0);
        while (reading && IsElement(current_, "DecisionMaker"))
            reading = ReadDecisionMaker() && Proceed();
        while (reading && IsElement(current_, "Alternative"))
            reading = ReadAlternative() && Proceed();

        MeasurementMatchRule& measurements = rules_.measurements;
        const bool reassign = measurements.GetReassign();
        measurements.SetReassign(true);
        while (reading && IsElement(current_, "Measurement"))
            reading = ReadMeasurement(nullptr) && Proceed();
        measurements.SetReassign(reassign);

        if (reading && IsElement(current_, "Criterion"))
            reading = ReadCriterion(nullptr) && Proceed();
    }
    int result = reading ? (SkipBlank(current_) ? ImportSyntaxError : ImportSucceeded) : failure;
    const bool kept = started && result == ImportSucceeded && unit->Commit();
    if (started && controller_)
        controller_->ReleaseLines(kept);
    if (started && !kept) {
        if (result == ImportSucceeded)
            result = ImportInvalidData;
        // The undo record points at items that the reload replaces.
        if (controller_)
            controller_->ClearUndo();
        unit->TakeBack();
        current_ = nullptr;
    }
    unit.reset();
    if (controller_)
        controller_->ClearUndo();
    return result;
}

unsigned long ModelXMLDocument::ToldFailures() const {
    return controller_ ? controller_->CountToldFailures() : 0;
}

bool ModelXMLDocument::CommandFailed(unsigned long told) {
    if (ToldFailures() != told)
        failureTold_ = true;
    return false;
}

bool ModelXMLDocument::ReadItem(ModelItemKind kind, Criterion* criterion) {
    // A paste of thousands tells its progress as a whole-model read does.
    if (readDepth_ == 0) {
        elementsRead_ = 0;
        elementsTotal_ = progress_ ? CountReadElements(current_) : 0;
    }
    switch (kind) {
        case ItemKindAlternative:
            return ReadAlternative();
        case ItemKindCriterion:
            return ReadCriterion(criterion);
        case ItemKindRating:
        case ItemKindWeighting:
        case ItemKindReferenceRating:
        case ItemKindDMWeighting:
            return ReadMeasurement(criterion);
        case ItemKindDecisionMaker:
            return ReadDecisionMaker();
        default:
            return false;
    }
}

bool ModelXMLDocument::ReadDecisionMaker() {
    ModelXMLReadScope scope(this);
    if (!controller_ || !IsElement(current_, "DecisionMaker") || !scope.Accepts(current_))
        return false;
    DecisionMaker scratch(-1, wxString(), 0);
    if (!ReadNameComment(current_, &scratch))
        return false;
    Advance();
    return true;
}

bool ModelXMLDocument::ReadAlternative() {
    ModelXMLReadScope scope(this);
    if (!scope.Accepts(current_))
        return false;
    Alternative templ(-1, wxString());
    const bool named = ReadNameComment(current_, &templ);
    wxString type;
    if (!IsElement(current_, "Alternative") || !named || !controller_ || !model_ ||
        !GetAttribute(current_, "Type", &type))
        return false;
    templ.SetReference(ParseXmlInteger(type) != 0);

    ModelItem* found = nullptr;
    const int action = rules_.alternatives.Resolve(templ.GetName(), &found);
    const unsigned long told = ToldFailures();
    if (action == MergeReplace && (!found || !controller_->DeleteItem(found, false)))
        return CommandFailed(told);
    if (action == MergeReplace || action == MergeCreate) {
        Alternative* created = nullptr;
        if (!controller_->NewAlternative(&templ, &created))
            return CommandFailed(told);
        if (created)
            alternativeNames_.Add(templ.GetName(), created->GetName());
    }
    Advance();
    return true;
}

bool ModelXMLDocument::ReadCriterion(Criterion* parent) {
    ModelXMLReadScope scope(this);
    if (!scope.Accepts(current_))
        return false;
    Criterion templ(-1, wxString(), true);
    const bool named = ReadNameComment(current_, &templ);
    wxString increasing;
    if (!controller_ || !model_ || !IsElement(current_, "Criterion") || !named ||
        !GetAttribute(current_, "IsPreferenceIncreasing", &increasing))
        return false;
    const wxString name = templ.GetName();
    rules_.criteria.SetParent(parent);

    Criterion* target = nullptr;
    // The store names the root with the constant itself, never with a later
    // catalogue's translation of it.
    if (!parent && name == UiTexts::Criteria) {
        target = model_->GetRootCriterion();
    } else {
        ModelItem* found = nullptr;
        const int action = rules_.criteria.Resolve(name, &found);
        if (action == MergeKeep) {
            target = static_cast<Criterion*>(found);
        } else if (action == MergeReplace || action == MergeCreate) {
            const unsigned long told = ToldFailures();
            if (action == MergeReplace && (!found || !controller_->DeleteItem(found, false)))
                return CommandFailed(told);
            Criterion* under = parent ? parent : model_->GetRootCriterion();
            templ.SetParent(under);
            templ.SetPreferredHigher(ParseXmlInteger(increasing) != 0);
            if (!controller_->NewCriterion(under, &templ, &target))
                return CommandFailed(told);
            if (!target) {
                Advance();
                return true;
            }
            criterionNames_.Add(name, target->GetName());
        }
    }

    if (target) {
        // The children are matched against the criterion's own, which a
        // model shown in no tree may not have loaded yet.
        controller_->LoadCriterion(target, false);
        xmlNodePtr self = current_;
        current_ = ChildElement(self, 1);
        bool ok = true;
        // In the order the document gives them: a child criterion after a
        // rating is refused as a typed one is, not passed over unread.
        while (ok && (IsElement(current_, "Criterion") || IsElement(current_, "Measurement")))
            ok = (IsElement(current_, "Criterion") ? ReadCriterion(target) : ReadMeasurement(target)) && Proceed();
        current_ = self;
        if (!ok)
            return false;
    }
    Advance();
    return true;
}

bool ModelXMLDocument::ReadMeasurement(Criterion* criterion) {
    ModelXMLReadScope scope(this);
    if (!scope.Accepts(current_))
        return false;
    Measurement templ(-1, wxString(), MeasurementRating, false);
    bool ok = IsElement(current_, "Measurement") && model_ && controller_;
    ok = ReadNameComment(current_, &templ) && ok;
    wxString typeText, ownerText, subTypeText;
    ok = GetAttribute(current_, "Type", &typeText) && ok;
    ok = GetAttribute(current_, "DecisionMaker", &ownerText) && ok;
    const bool hasSubType = GetAttribute(current_, "SubType", &subTypeText);
    MeasurementKind kind = MeasurementRating;
    ok = MeasurementKindFromNumber(static_cast<int>(ParseXmlInteger(typeText)), &kind) && ok;
    const bool reference = hasSubType && !subTypeText.empty() && ParseXmlInteger(subTypeText) != 0;
    const wxString ownerName = decisionMakerNames_.Lookup(ownerText);

    MeasurementMatchRule& rule = rules_.measurements;
    rule.SetDecisionMaker(ownerName);
    rule.SetKind(kind);
    rule.SetParent(criterion);
    rule.SetReference(reference);
    ModelItem* found = nullptr;
    const int action = rule.Resolve(templ.GetName(), &found);
    if (!ok)
        return false;

    const unsigned long told = ToldFailures();
    if (action == MergeReplace && (!found || !controller_->DeleteItem(found, false)))
        return CommandFailed(told);
    if (action == MergeReplace || action == MergeCreate) {
        DecisionMaker* owner = rule.GetDecisionMaker();
        if (!owner || !controller_->CheckNewMeasurement(criterion, ItemKindOfMeasurement(kind, reference),
                                                        owner->GetID(), false)) {
            templ.SetMeasurementKind(kind);
            templ.SetReference(reference);
            leftOutItems_ = true;
            LeaveOut(MeasurementLine(templ, criterion));
            Advance();
            return true;
        }
        templ.SetCriterion(criterion);
        templ.SetMeasurementKind(kind);
        templ.SetDecisionMaker(owner);
        templ.SetReference(reference);
        Measurement* created = nullptr;
        if (!controller_->NewMeasurement(kind, criterion, &templ, &created) || !created)
            return CommandFailed(told);

        // The values are gathered and handed over at once: placing them one
        // by one looks for the item among those already placed each time.
        xmlNodePtr self = current_;
        current_ = ChildElement(self, 1);
        auto values = std::make_unique<PositionArray>();
        bool valuesRead = true;
        while (valuesRead && IsElement(current_, "RulerValue"))
            valuesRead = ReadRulerValueInto(created, values.get()) && Proceed();
        current_ = self;
        // Sorting and storing a big ruler's values take a moment each.
        if (!valuesRead || !Tell()) {
            for (Position* position : *values)
                delete position;
            return false;
        }
        created->SetPositions(std::move(values));
        if (!Tell() || !model_->SaveMeasurementValues(created))
            return false;
    }
    Advance();
    return true;
}

bool ModelXMLDocument::ReadRulerValue(Measurement* measurement) {
    return ReadRulerValueInto(measurement, nullptr);
}

bool ModelXMLDocument::ReadRulerValueInto(Measurement* measurement, PositionArray* values) {
    ModelXMLReadScope scope(this);
    wxString name, valueText;
    if (!controller_ || !measurement || !IsElement(current_, "RulerValue") || !GetAttribute(current_, "Name", &name) ||
        !GetAttribute(current_, "Value", &valueText) || !scope.Accepts(current_))
        return false;
    double value = 0;
    if (!ParseXmlDouble(valueText, &value))
        return false;

    ModelItem* item = nullptr;
    switch (measurement->GetMeasurementKind()) {
        case MeasurementRating: {
            name = alternativeNames_.Lookup(name);
            ModelItem* found = nullptr;
            if (rules_.ratingAlternatives.Resolve(name, &found) == MergeCreate) {
                Alternative templ(-1, name);
                templ.SetReference(measurement->IsReference());
                Alternative* created = nullptr;
                if (controller_->NewAlternative(&templ, &created))
                    item = created;
            } else {
                item = found;
            }
            break;
        }
        case MeasurementCriteriaWeighting:
            if (Criterion* criterion = measurement->GetCriterion()) {
                name = criterionNames_.Lookup(name);
                rules_.weightingCriteria.SetParent(criterion);
                ModelItem* found = nullptr;
                if (rules_.weightingCriteria.Resolve(name, &found) == MergeCreate) {
                    Criterion templ(-1, name, true);
                    Criterion* created = nullptr;
                    if (controller_->NewCriterion(criterion, &templ, &created))
                        item = created;
                } else {
                    item = found;
                }
            }
            break;
        case MeasurementDMWeighting:
            if (measurement->GetCriterion() && model_) {
                name = decisionMakerNames_.Lookup(name);
                DecisionMaker* named = model_->GetDecisionMakers().FindByName(name, false);
                DecisionMaker* owner = measurement->GetDecisionMaker();
                if (named && owner && (owner->GetRole() == Role::ModelOwner || owner->GetID() == named->GetID()))
                    item = named;
            }
            break;
        default:
            break;
    }

    if (item && values) {
        values->push_back(new Position(item, value));
    } else if (item) {
        measurement->AddPosition(new Position(item, value));
    } else {
        skippedValues_ = true;
        LeaveOut(wxString::Format(_("Value of \"%s\" on %s"), name,
                                  MeasurementLine(*measurement, measurement->GetCriterion())));
    }
    Advance();
    return true;
}
