#pragma once
// The pictures of the commands, drawn with simple shapes at any size (32 pixels for large
// buttons, 16 for small ones and menus), and the application button's emblem.

#include <QIcon>

#include "ui/commands/CommandTable.h"

namespace scrivello {

// The command's picture; an empty icon for cpNone.
QIcon CommandIcon(TCommandPicture picture);

// The application button's emblem, size pixels square.
QPixmap ApplicationEmblem(int size);

}  // namespace scrivello
