// libFuzzer entry: any text handed to FromString is parsed safely, checked
// as every item kind without touching a model, and what the document then
// writes reads back to the same text.
#include "model/ModelXMLDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    ModelXMLDocument document(nullptr, nullptr, nullptr);
    // An empty text (or one that is not UTF-8) makes an empty document.
    if (!document.FromString(text) || !document.GetCurrentElement())
        return 0;
    // Without a model or controller each reader checks the element, then
    // refuses to read it; the reading position never moves.
    document.ReadAlternative();
    document.ReadCriterion(nullptr);
    document.ReadMeasurement(nullptr);
    document.ReadDecisionMaker();
    document.ReadRulerValue(nullptr);
    document.ReadItem(ItemKindCriterion, nullptr);
    if (document.ReadModel() == ImportSucceeded)
        std::abort();

    const wxString written = document.ToString();
    ModelXMLDocument again(nullptr, nullptr, nullptr);
    if (!again.FromString(written) || again.ToString() != written)
        std::abort();
    return 0;
}
