#pragma once
// PNG files of the graph and the map, written fast: the same chunks as Qt's own writer (its
// colour type, resolution and texts), but each row with the one filter "up" in place of the
// best of five tried, and the rows deflated at the fastest level in stripes side by side.
// The pixels are the same; the file is a little larger.

#include <QByteArray>
#include <QImage>

namespace tolvane {

// The PNG of `image`. Images other than opaque 32-bit RGB (what the plots are drawn into)
// and those too large for one buffer go through Qt's writer. Empty when neither can write it.
QByteArray PngBytes(const QImage& image);

}  // namespace tolvane
