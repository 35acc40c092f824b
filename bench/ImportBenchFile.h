// The model XML file that the import benches read.
#pragma once

#include <wx/string.h>

/// An export of count alternatives and one rating, under the root, that
/// places every one of them.
inline wxString ImportBenchText(int count) {
    wxString text;
    text.reserve(static_cast<size_t>(count) * 120);
    text << wxS("<Model Name=\"Bench\" VLM_XML_Version=\"2.0\">\n");
    for (int i = 0; i < count; ++i)
        text << wxString::Format(wxS("  <Alternative Name=\"Alt%07d\" Type=\"0\"><Comment>c</Comment></Alternative>\n"),
                                 i);
    text << wxS("  <Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>\n")
         << wxS("    <Criterion Name=\"Price\" IsPreferenceIncreasing=\"0\"><Comment/>\n")
         << wxS("      <Measurement Name=\"Prices\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\">"
                "<Comment/>\n");
    for (int i = 0; i < count; ++i)
        text << wxString::Format(wxS("        <RulerValue Name=\"Alt%07d\" Value=\"%d\"/>\n"), i, i % 101);
    text << wxS("      </Measurement>\n    </Criterion>\n  </Criterion>\n</Model>\n");
    return text;
}
