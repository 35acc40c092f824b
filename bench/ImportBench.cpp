// Times the import of a model XML file of 1,000, 10,000 and 100,000
// alternatives (or the counts given on the command line) into a new model,
// through the controller as the import dialog does, with one rating that
// places every alternative. Prints seconds and the time per alternative so
// that the growth can be read off in one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "ImportBenchFile.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "model/XmlParserGuard.h"
#include "views/commands/ItemCommands.h"
#include "views/commands/OutputSink.h"

namespace {

using Clock = std::chrono::steady_clock;

class QuietSink : public OutputSink {
public:
    void AddLogLine(const wxString&) override { ++lines; }
    void ReportModelError() override { ++errors; }
    long lines = 0;
    long errors = 0;
};

} // namespace

int main(int argc, char** argv) {
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    XmlParserGuard parser;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000, 100000};

    const wxString folder = wxFileName::GetTempDir();
    std::printf("%12s %12s %16s\n", "alternatives", "seconds", "us/alternative");
    for (const int count : counts) {
        const wxString xmlPath = folder + wxS("/orvex-import-bench.orvexexp");
        const wxString modelPath = folder + wxS("/orvex-import-bench.orvex");
        {
            wxFFile file(xmlPath, wxS("wb"));
            file.Write(ImportBenchText(count), wxConvUTF8);
        }
        if (wxFileExists(modelPath))
            wxRemoveFile(modelPath);

        Model model;
        if (model.Open(modelPath) != 0)
            return 1;
        QuietSink sink;
        ItemCommands controller;
        controller.SetModel(&model);
        controller.SetOutputSink(&sink);

        ModelXMLDocument document(&model, &controller, nullptr);
        ImportRules& rules = document.GetImportRules();
        rules.alternatives.SetMode(MergeKeep, MergeCreate);
        rules.criteria.SetMode(MergeKeep, MergeCreate);
        rules.measurements.SetMode(MergeKeep, MergeCreate);
        rules.ratingAlternatives.SetMode(MergeKeep, MergeCreate);
        rules.weightingCriteria.SetMode(MergeKeep, MergeCreate);

        const Clock::time_point start = Clock::now();
        const int result = document.Read(xmlPath);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (result != ImportSucceeded || model.GetAlternativeCount() != static_cast<size_t>(count) || sink.errors) {
            std::printf("import of %d alternatives failed (result %d, %zu alternatives)\n", count, result,
                        model.GetAlternativeCount());
            return 1;
        }
        std::printf("%12d %12.3f %16.1f\n", count, seconds, seconds * 1e6 / count);
        std::fflush(stdout);
        controller.SetModel(nullptr);
        model.Close();
        wxRemoveFile(modelPath);
        wxRemoveFile(xmlPath);
    }
    return 0;
}
