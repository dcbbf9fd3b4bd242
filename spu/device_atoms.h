#pragma once

// WAVEIN and WAVEOUT: circuits record from and play to the selected sound
// devices, exchanging pairs of channel buffers with the device, which paces
// the circuit.
void RegisterDeviceAtoms();
