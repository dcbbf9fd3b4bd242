#pragma once

// Decimals that show a step of x: 0.05 gives 2, 3 and 250 give 0.
int GetDecimalPlaces(double x);
