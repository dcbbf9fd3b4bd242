#include "display/display_classes.h"

void RegisterDisplayClasses() {}  // graphs and displays come later; nothing to prepare yet
