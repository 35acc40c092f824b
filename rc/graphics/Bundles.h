// The embedded pictures as bundles: the XPM at its own size, the vector drawing at every other size.
#pragma once

#include "rc/graphics/Images.h"

#include <wx/vector.h>

#include <vector>

class wxBitmapBundle;

namespace Images {

/// The picture's vector drawing (an SVG whose view box is the XPM's grid),
/// or nullptr for a picture that has none.
const char* VectorOf(Xpm picture);

/// The application emblem (the About logo's picture) as an SVG, 48 x 48.
const char* EmblemVector();

/// A bundle whose default size is the XPM's: at that size it is the XPM
/// pixel for pixel, at any other size the vector drawing rendered there (the
/// XPM scaled when the picture has no drawing).
wxBitmapBundle Bundle(Xpm picture);

/// The About logo, 224 x 51 by default: the picture itself at that size, a
/// drawing made at twice that size from the emblem and the system's bold
/// sans face for a scale of 2.
wxBitmapBundle Logo();

/// The bundles of several pictures, in order, for controls that take a list.
wxVector<wxBitmapBundle> Bundles(const std::vector<Xpm>& pictures);

} // namespace Images
