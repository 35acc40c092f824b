// Pictures of a window's client area read back from the window itself.
//
// Reading through a screen context goes stale on GTK 3 after its first use
// in a process; a client context of the window reads the current pixels.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace capture {

/// The window's client area as it is now; an empty image for an empty area.
inline wxImage ClientImage(wxWindow* window) {
    window->Refresh(false);
    window->Update();
    const wxSize size = window->GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
        return wxImage();
    wxBitmap shot(size.GetWidth(), size.GetHeight(), 24);
    {
        wxClientDC source(window);
        wxMemoryDC target(shot);
        target.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    }
    return shot.ConvertToImage();
}

/// Saves the image as <name>.png in the screenshot folder; answers the path or "".
inline wxString SavePng(const wxImage& image, const wxString& name) {
    if (!image.IsOk())
        return wxString();
    wxString dir;
    if (!wxGetEnv(wxS("ORVEX_SCREENSHOT_DIR"), &dir) || dir.empty())
        dir = wxFileName::GetCwd();
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = dir + wxS("/") + name + wxS(".png");
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

}  // namespace capture
