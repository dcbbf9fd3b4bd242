#pragma once

// The analysis atoms (pitch, formants, segmentation, clustering, order
// analysis); the program calls RegisterAnalysisAtoms once at start-up.
void RegisterAnalysisAtoms();

// Each atom or family registers itself from its own file.
void RegisterRmsbAtom();
void RegisterF0SiftAtom();
void RegisterF0HGridAtom();
void RegisterFormantsAtom();
void RegisterASeg1Atom();
// The voice chain: the pitch track of a recording (F0AC), its period
// marks (PERIODS) and their perturbation (PERTURBATION).
void RegisterF0AcAtom();
void RegisterPeriodsAtom();
void RegisterPerturbationAtom();
// Clustering of the rows of a table: the mountain method (MCLUST) and
// k-means (KMEANS).
void RegisterClusteringAtoms();
void RegisterKlattSynthesisAtom();  // KLATTSYN
void RegisterAdditiveSynthesisAtoms();  // ADDSYN, SHEPARD
void RegisterMaskedComponentAtom();     // IRRECKEL
void RegisterChannelVocoderAtom();      // CISIM1
void RegisterEventSyncAtom();          // VATDS
void RegisterBandDescriptorAtoms();
void RegisterLevelShapeAtoms();
void RegisterFrameClassAtom();
void RegisterEventSegmentAtom();
void RegisterEventRecorderAtom();
void RegisterOrderLevelsAtom();
void RegisterSpectralBandAtom();
void RegisterOrderBandAtom();
void RegisterOrderAngleAtom();
void RegisterOrderFilterAtom();
void RegisterOrderBlockAtoms();  // ORDERFFT, ORDERPHAS
void RegisterVoldKalmanAtom();   // VOLDKALMANFILTER
void RegisterOrderSpekAtom();
// One per family, called from RegisterAnalysisAtoms.
void RegisterMfccAtom();
void RegisterPeriodicityAtom();
void RegisterMixtureAtoms();
void RegisterDeltaAtoms();
void RegisterTableDistanceAtoms();
void RegisterArrayAtom();      // ARRAY
void RegisterTestArrayAtom();  // TESTARRAY
void RegisterBeamAtom();       // BEAM
void RegisterLineArrayAtom();  // LINEARRAY
void RegisterHierarchicalClusteringAtoms();  // HAC, HAC2
void RegisterModelClusteringAtom();  // MODCLUST
