#pragma once

// The families RegisterLevelAndTableAtoms registers, one per file.
void RegisterGeneratorAtoms();
void RegisterLevelMeterAtoms();
void RegisterDynamicsAtoms();
void RegisterSegmentAtoms();
void RegisterLargeTableAtoms();
void RegisterIfAtom();
void RegisterMyAtom();
