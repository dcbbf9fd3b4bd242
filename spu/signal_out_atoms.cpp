/*
 * Defines a registration function whose body is empty: calling it registers nothing.
 */
#include "spu/elementary_atoms.h"

void RegisterSignalOutAtoms() {}
