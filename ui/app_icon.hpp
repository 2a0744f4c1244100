#pragma once
// The program's icon, drawn in code: a light grey raised tile with a black lattice tower.

#include <QIcon>
#include <QPixmap>

namespace tolvane {

// The icon at `size` x `size` pixels (drawn on a 32 x 32 grid and scaled).
QPixmap TolvaneIconPixmap(int size);

// The icon in the sizes a desktop asks for.
QIcon TolvaneIcon();

}  // namespace tolvane
