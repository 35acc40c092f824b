// Model items as XML: export files, clipboard texts, undo of removals,
// solution and error documents, and reading them back into the open model.
#pragma once

#include "model/ImportRules.h"
#include "model/ModelItemFilter.h"
#include "model/ModelItem.h"

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct SolutionValue;
class Criterion;
class DecisionMaker;
class Measurement;
class Model;
class ItemCommandsInterface;
class Position;

/// Result codes of reading a whole model document.
enum ImportResult : int {
    ImportSucceeded = 0,
    ImportFileMissing = 1,
    ImportVersionUnsupported = 2,
    ImportSyntaxError = 3,
    ImportInvalidData = 4,
    ImportTooLarge = 5,
};

/// The largest document, in bytes, that Read, ParseFile, FromString and
/// FromUtf8 accept (FromString counts the text as UTF-8); a larger one is refused
/// before it is parsed, so that no file makes the parser take gigabytes.
constexpr size_t kMaxModelXmlBytes = 128u * 1024u * 1024u;

/// The text of an import result code; empty for unknown codes.
wxString ImportResultMessage(int code);

/// One short-lived XML document: built for one write or one read, then
/// destroyed. Items are read into the model only through the item commands,
/// so the undo record and the change log follow (the views follow the model
/// itself). A document whose names, comments or numbers the model would not
/// accept from the keyboard is refused before anything changes; a
/// whole-model read (ReadModel, Read) is one unit in the model file, and one
/// that fails half way is rolled back and the model loaded again from the
/// file (the item commands drop their undo record).
class ModelXMLDocument {
public:
    /// Any of the three may be null (a solution or error document needs
    /// none); without a confirm function every question is answered No.
    ModelXMLDocument(Model* model, ItemCommandsInterface* controller, ConfirmActionFunction confirm);
    virtual ~ModelXMLDocument();

    ModelXMLDocument(const ModelXMLDocument&) = delete;
    ModelXMLDocument& operator=(const ModelXMLDocument&) = delete;

    /// Stores model and controller, selects every alternative and the
    /// current user for export, and gives every rule the model and the way
    /// to ask. The alternatives are selected when the filter is first
    /// wanted, so that a document of one item never sorts all of them.
    void Bind(Model* model, ItemCommandsInterface* controller, const ConfirmActionFunction& confirm);
    ModelItemFilter& GetFilter();
    ImportRules& GetImportRules() { return rules_; }

    /// The whole document without indentation; empty when there is none.
    wxString ToString() const;
    /// ToString as UTF-8, told to the progress function as it is written,
    /// for a document of thousands of items.
    std::string ToUtf8() const;

    // ---- writing ----

    bool WriteModel();
    /// WriteModel, then the indented document to the file. The file is
    /// written beside the target and renamed over it, so a failed save
    /// leaves an existing file as it was.
    bool SaveFile(const wxString& path);
    /// The element of one item, chosen by its kind.
    bool WriteItem(ModelItem* item);
    /// The ordinary alternatives the filter selects and every reference one.
    bool WriteAlternatives(const AlternativeArray* alternatives);
    bool WriteAlternative(Alternative* alternative);
    bool WriteCriterion(Criterion* criterion);
    bool WriteMeasurement(Measurement* measurement);
    bool WriteDecisionMaker(DecisionMaker* decisionMaker);
    bool WriteRulerValue(Position* position);
    bool WriteSolution(const std::vector<std::unique_ptr<SolutionValue>>& values, const wxString& modelName);
    /// The Error document as text; empty when it cannot be built.
    wxString WriteError(const wxString& type, const wxArrayString& messages);

    static wxString FormatXmlInteger(int value);
    /// "%.16e" in the C locale: 17 significant digits, read back exactly.
    static wxString FormatXmlDouble(double value);
    /// strtol in base 10: leading blanks skipped, stops at the first other
    /// character, 0 without a number.
    static long ParseXmlInteger(const wxString& text);
    /// strtod in the C locale, 0 without a number; false for a value that is
    /// not finite (nan, inf, overflow).
    static bool ParseXmlDouble(const wxString& text, double* value);

    // ---- reading ----

    /// Parses the file and reads a whole Model document.
    int Read(const wxString& path);
    /// Replaces the document by the parsed text; an empty text gives an empty
    /// document. True when a document exists afterwards. Accepts what Read
    /// accepts from a file holding the same text in any encoding: the text
    /// is already decoded, so its declaration's encoding is not looked at.
    bool FromString(const wxString& text);
    /// FromString for a text that is UTF-8 already, as the clipboard's
    /// reader hands it over: a big paste is not converted again.
    bool FromUtf8(std::string utf8);
    /// Parses the file without reading items; false for a file larger than
    /// kMaxModelXmlBytes, which is not read at all.
    bool ParseFile(const wxString& path);
    /// Reads the Model element at the reading position.
    int ReadModel();
    /// Whether the element at the reading position passes the checks that a
    /// read makes before it changes anything.
    bool IsReadable();
    /// Reads the element at the reading position as an item of the kind:
    /// 1 alternative, 2 criterion, 3-6 measurement, 7 decision maker.
    bool ReadItem(ModelItemKind kind, Criterion* criterion);
    bool ReadAlternative();
    /// A criterion with its subtree under the parent (null: the root level).
    bool ReadCriterion(Criterion* parent);
    /// A rating or weighting of the criterion (null: a reference rating).
    bool ReadMeasurement(Criterion* criterion);
    /// Checks the element and steps over it; decision makers are not imported.
    bool ReadDecisionMaker();
    bool ReadRulerValue(Measurement* measurement);
    /// Told now and then during a whole-model read (or an item read) how
    /// many of the document's items and ruler values have been read, of how
    /// many (and, of no known total, while it checks the element first);
    /// answering false stops the read, which then fails (a whole-model
    /// read is taken back whole). None (the default) reads on to the end.
    /// A write tells how many elements it has made, of no known total, and
    /// goes on whatever the answer.
    void SetProgress(std::function<bool(long long done, long long total)> progress) { progress_ = std::move(progress); }
    /// Whether the last read left ruler values out.
    bool HasSkippedValues() const { return skippedValues_; }
    /// Whether the last read left out a rating or weighting it could not create.
    bool HasLeftOutItems() const { return leftOutItems_; }
    /// What the last read passed over (ratings and weightings that could not
    /// be created, ruler values whose item was missing), one line each.
    const wxArrayString& GetLeftOut() const { return leftOut_; }
    /// The notice about GetLeftOut for the user; empty when nothing was left out.
    wxString LeftOutMessage() const;
    /// Whether the last whole-model read failed at an item command that
    /// already told the user why (a refusal or a model error): its result
    /// text would only repeat that vaguely.
    bool IsFailureTold() const { return failureTold_; }

    /// The reading position, for callers that read items one by one.
    _xmlNode* GetCurrentElement() const { return current_; }

private:
    friend class ModelXMLReadScope;

    // Writing helpers.
    _xmlNode* NewElement(const char* name);
    bool WriteNameComment(_xmlNode* element, ModelItem* item);
    /// The text as UTF-8 for the library; null when it cannot be converted.
    const unsigned char* ToXmlChars(const wxString& text);
    /// False when the text cannot be written (it holds a character that
    /// UTF-8 cannot encode) or the library refuses.
    bool SetAttribute(_xmlNode* element, const char* name, const wxString& value);
    bool AddTextChild(_xmlNode* element, const char* name, const wxString& text);
    bool WriteRulerValueElement(Position* position);
    bool IsWrittenRatingValue(Position* position);

    // Reading helpers.
    void ClearDocument();
    /// False when the text is no model document; then refusedComment_ says
    /// whether the parse stopped at a comment longer than an item may hold.
    bool Parse(const char* data, size_t size, const char* encoding);
    bool GetAttribute(_xmlNode* element, const char* name, wxString* value) const;
    bool ReadNameComment(_xmlNode* element, ModelItem* item);
    void Advance();
    static _xmlNode* ChildElement(_xmlNode* element, int n);
    bool Validate(_xmlNode* element);
    bool ValidateItemElement(_xmlNode* element);
    void LeaveOut(const wxString& line);
    /// Counts one element read; false once the progress function asks the
    /// read to stop.
    bool Proceed();
    /// Tells the progress function how far the read has come; false once it
    /// asks the read to stop.
    bool Tell();
    /// ReadRulerValue, gathering the new position into values when given.
    bool ReadRulerValueInto(Measurement* measurement, std::vector<Position*>* values);
    /// The item commands' count of failures told so far.
    unsigned long ToldFailures() const;
    /// False, noting whether the item commands told a failure since told was
    /// taken.
    bool CommandFailed(unsigned long told);

    _xmlDoc* document_ = nullptr;
    _xmlNode* current_ = nullptr;
    ItemCommandsInterface* controller_ = nullptr;
    Model* model_ = nullptr;
    NameMappingList criterionNames_;
    NameMappingList alternativeNames_;
    NameMappingList decisionMakerNames_;
    bool skippedValues_ = false;
    bool leftOutItems_ = false;
    ModelItemFilter filter_;
    bool alternativesSelected_ = false;
    ImportRules rules_;
    std::vector<XMLParseRule*> ruleList_;
    wxCharBuffer conversion_;
    wxArrayString leftOut_;
    int readDepth_ = 0;
    std::function<bool(long long, long long)> progress_;
    long long elementsRead_ = 0;
    long long elementsWritten_ = 0;
    long long elementsChecked_ = 0;
    long long elementsTotal_ = 0;
    bool refusedComment_ = false;
    bool failureTold_ = false;
};
