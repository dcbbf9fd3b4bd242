#pragma once

// The voice chain: the pitch track of a recording (F0AC), its period
// marks (PERIODS) and their perturbation (PERTURBATION).
void RegisterF0AcAtom();
void RegisterPeriodsAtom();
void RegisterPerturbationAtom();
void RegisterVoiceAtoms();
