#pragma once

// Links the TABLE items to the shells that own them: the table finds the
// shell's other TABLE items by name (COPY's source, a field's value table)
// and its output ports (COPY's transfers with a port). Called once before
// any shell runs.
void LinkTablesToShells();
