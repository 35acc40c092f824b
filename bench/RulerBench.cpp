// Timing of a rating ruler with many positions: painting it whole, painting
// it again after one value changed, and naming the item under the pointer.
// A program to run by hand under a display, never a test:
//   xvfb-run -a ./bin/ruler_bench [position counts...]
#include "model/Measurement.h"
#include "model/ModelItem.h"
#include "views/rulers/RatingRulerView.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock duration to fractional milliseconds, e.g. 2,500 microseconds gives 2.5.
double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Runs action once for each index 0 to runs-1, times each call, sorts the times and returns the
// middle one: with 5 runs the third fastest, with 1 run that single time. runs must be at least
// one, since an empty vector has no middle element.
template <class Action>
double Median(int runs, Action action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        action(i);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Figures {
    double firstPaint;
    double paint;
    double paintAfterMove;
    double hover;
};

Figures Measure(wxFrame* frame, int count) {
    // Declared before rating, so rating and the positions that point into these items are
    // destroyed first when Measure returns.
    std::vector<std::unique_ptr<Alternative>> items;
    Measurement rating(-1, wxS("Bench"), MeasurementRating, false);
    for (int i = 0; i < count; ++i) {
        items.push_back(std::make_unique<Alternative>(i + 1, wxString::Format(wxS("Alternative %d"), i + 1)));
        // Values wrap into [0, 100) in a scattered order: i = 1 gives 61.8034 and i = 2 gives
        // 23.6068, so the positions are not added in sorted order.
        rating.AddPosition(new Position(items.back().get(), std::fmod(i * 61.8034, 100.0)));
    }
    auto* ruler = new RatingRulerView(frame, nullptr, false);
    ruler->SetSize(800, 300);
    ruler->SetMeasurement(&rating);
    // Lets the pending events for the sized ruler run before its virtual size is read for the
    // bitmap.
    wxTheApp->Yield();
    const wxSize area = ruler->GetVirtualSize();
    wxBitmap bitmap(area.GetWidth(), area.GetHeight(), 24);
    auto paint = [&](int) {
        wxMemoryDC dc(bitmap);
        ruler->OnDraw(dc);
    };

    Figures figures{};
    figures.firstPaint = Median(1, paint);
    figures.paint = Median(5, paint);
    // count is above zero here, because OnInit skips other counts, so count / 2 is a valid index.
    Position* moved = ruler->GetPositions()[static_cast<size_t>(count / 2)];
    // Even runs nudge the middle position down by 0.01 and odd runs nudge it up, so after the five
    // runs it ends 0.01 below where it began.
    figures.paintAfterMove = Median(5, [&](int i) {
        ruler->MovePosition(moved, moved->GetValue() + (i % 2 ? 0.01 : -0.01), false, false, true);
        paint(i);
    });
    const int y = ruler->GetLayout().BandBottom() + 40;
    const double sweep = Median(3, [&](int) {
        for (int x = 0; x < 800; x += 8)
            ruler->RulerCore::HitTest(x, y);
    });
    // x steps through 0, 8, ..., 792, which is 100 hit tests, so this gives the median time of one
    // test.
    figures.hover = sweep / 100.0;
    ruler->SetMeasurement(nullptr);
    ruler->Destroy();
    return figures;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override {
        std::vector<int> counts;
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i].mb_str()));
        if (counts.empty())
            counts = {200, 2000, 20000};
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Ruler bench"), wxPoint(0, 0), wxSize(800, 300));
        frame->Show();
        std::printf("%8s %12s %12s %16s %12s %14s\n", "items", "first ms", "paint ms", "after move ms", "hover ms",
                    "paint us/item");
        for (int count : counts) {
            if (count <= 0)
                continue;
            const Figures f = Measure(frame, count);
            std::printf("%8d %12.2f %12.2f %16.2f %12.4f %14.3f\n", count, f.firstPaint, f.paint, f.paintAfterMove,
                        f.hover, 1000.0 * f.paint / count);
            std::fflush(stdout);
        }
        frame->Destroy();
        // Returning false from OnInit makes wxWidgets exit without entering the main loop, once
        // every count has been measured.
        return false;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
