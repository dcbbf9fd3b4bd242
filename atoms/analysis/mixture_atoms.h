#pragma once

// The Gaussian mixture atoms: EM trains a model in tables, GMMDENS scores
// frames against one, GMMADAPT adapts one to new frames.
void RegisterEmAtom();
void RegisterGmmAdaptAtom();
void RegisterGmmDensityAtom();
