#pragma once
// tolvane-render's drawing: the picture a request asks for, drawn with the window's own graph,
// report and field map code.

#include <QByteArray>

#include "cli/render_request.hpp"

namespace tolvane {

// The file's bytes. Throws Failure when it cannot be drawn, std::runtime_error (its text the
// reason) for a request that has nothing to draw.
QByteArray RenderPicture(const RenderRequest& request);

// Loads the fonts the pictures are set in, so that the first one drawn does not wait for them.
void LoadPictureFonts();

}  // namespace tolvane
