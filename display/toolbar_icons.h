#pragma once

#include <QIcon>

// The picture of toolbar button `command` (4001-4066), drawn from simple
// shapes: transport symbols, cursors, magnifiers, pages and letters. A
// null icon for other commands.
QIcon ToolButtonIcon(int command);
