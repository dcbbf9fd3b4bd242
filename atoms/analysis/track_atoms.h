#pragma once

// The tracking and segmentation atoms, each registered from its own file.
void RegisterRmsbAtom();
void RegisterF0SiftAtom();
void RegisterF0HGridAtom();
void RegisterFormantsAtom();
void RegisterASeg1Atom();
