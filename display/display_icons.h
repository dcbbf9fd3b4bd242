#pragma once

#include <QIcon>

// The pictures below are drawn at the first call and shared by every later
// one: each call gives the same icon.

// The picture of toolbar button `command` (4001-4066), drawn from simple
// shapes: transport symbols, cursors, magnifiers, pages and letters. A
// null icon for other commands.
QIcon ToolButtonIcon(int command);
// The icon of a display's window class (0..5): a small framed plot, in a
// colour of its own for each class; a null icon for other classes.
QIcon DisplayClassIcon(int classIndex);
