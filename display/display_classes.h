#pragma once

// Prepares the window classes of graphs and displays once at start-up.
void RegisterDisplayClasses();
