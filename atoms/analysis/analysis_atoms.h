#pragma once

// The analysis atoms (pitch, formants, segmentation, clustering, order
// analysis); the program calls RegisterAnalysisAtoms once at start-up.
void RegisterAnalysisAtoms();

// Each family registers itself from its own file.
void RegisterKlattSynthesisAtom();  // KLATTSYN
void RegisterAdditiveSynthesisAtoms();  // ADDSYN, SHEPARD
void RegisterMaskedComponentAtom();     // IRRECKEL
void RegisterChannelVocoderAtom();      // CISIM1
void RegisterEventSyncAtom();          // VATDS
