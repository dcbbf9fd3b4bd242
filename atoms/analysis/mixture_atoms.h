#pragma once

// The Gaussian mixture atoms: EM trains a model in tables, GMMDENS scores
// frames against one.
void RegisterEmAtom();
void RegisterGmmDensityAtom();
