#pragma once

// The analysis atoms (pitch, formants, segmentation, clustering, order
// analysis); the program calls RegisterAnalysisAtoms once at start-up.
void RegisterAnalysisAtoms();

// The families, each registered from RegisterAnalysisAtoms.
void RegisterBandDescriptorAtoms();
void RegisterLevelShapeAtoms();
void RegisterFrameClassAtom();
void RegisterEventSegmentAtom();
void RegisterEventRecorderAtom();
void RegisterOrderSpectrumAtom();
void RegisterSpectralBandAtom();
void RegisterOrderBandAtom();
