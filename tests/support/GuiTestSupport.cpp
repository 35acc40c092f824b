#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace guitest {

void Pump(int ms) {
    wxStopWatch sw;
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    } while (sw.Time() < ms);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    wxStopWatch sw;
    while (sw.Time() < ms) {
        if (done())
            return true;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return done();
}

wxString SaveScreenshot(wxWindow* window, const wxString& name) {
    if (!window)
        return wxString();
    window->Update();
    Pump(100);
    const wxRect rect = window->GetScreenRect();
    if (rect.width <= 0 || rect.height <= 0)
        return wxString();
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC mem(bitmap);
        mem.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    wxString dir;
    if (!wxGetEnv(wxS("ORVEX_SCREENSHOT_DIR"), &dir) || dir.empty())
        dir = wxFileName::GetCwd();
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = dir + wxS("/") + name + wxS(".png");
    if (!bitmap.SaveFile(path, wxBITMAP_TYPE_PNG))
        return wxString();
    return path;
}

ModalScript::ModalScript() { Register(); }
ModalScript::~ModalScript() { Unregister(); }

ModalScript& ModalScript::Then(int code) {
    answers_.push_back([code](wxDialog*) { return code; });
    return *this;
}

ModalScript& ModalScript::Then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

int ModalScript::Enter(wxDialog* dialog) {
    titles_.push_back(dialog->GetTitle());
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        messages_.push_back(box->GetMessage());
    else
        messages_.push_back(wxString());
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_str() << " / "
                      << messages_.back().utf8_str();
        return wxID_CANCEL;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer(dialog);
}

void ModalScript::Exit(wxDialog*) {}

}  // namespace guitest
