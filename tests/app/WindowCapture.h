// Pictures of a window's client area, for the shell's pixel checks.
#pragma once

#include "GuiTestSupport.h"

namespace capture {

inline wxImage ClientImage(wxWindow* window) {
    return guitest::ClientImage(window);
}
inline wxString SavePng(const wxImage& image, const wxString& name) {
    return guitest::SaveImage(image, name);
}

} // namespace capture
