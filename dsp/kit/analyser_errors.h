#pragma once

// The error codes shared by the frame queue and the analysers built on it
// (CFrameQueue, CCohenAnalyser, CWaveletAnalyser), kept in their error
// field: 0 for none. The kit never prints them; callers that report one take
// its text from AnalyserErrorText.
enum EAnalyserError {
  kAnalyserOk = 0,
  kAnalyserBadState = 1,
  kAnalyserBadRate = 2,
  kAnalyserBadBinCount = 3,
  kAnalyserBadLowestBin = 4,
  kAnalyserBadHighestBin = 5,
  kAnalyserBadDifference = 6,
  kAnalyserBadRatio = 7,
  kAnalyserFrequencyOutside = 8,
  kAnalyserNotAscending = 9,
  kAnalyserBadBinDefinition = 10,
  kAnalyserBadF0 = 11,
  kAnalyserBadACut = 12,
  kAnalyserBadOrder = 13,
  kAnalyserBadBinIndex = 14,
  kAnalyserBadBinFrequency = 15,
  kAnalyserBadDamping = 16,
  kAnalyserBadEdges = 17,
  kAnalyserNoMemory = 18,
  kAnalyserNotEnoughData = 19,
  kAnalyserBadFrameLength = 20,
  kAnalyserBadStep = 21,
  kAnalyserNullBuffer = 22,
  kAnalyserBadCount = 23,
  kAnalyserNullPointer = 24,
  kAnalyserInternal = 25,
  kAnalyserShiftedOut = 26,
  kAnalyserDecimatorFailed = 27,
  kAnalyserBadVersion = 28,
  kAnalyserNotImplemented = 29,
  kAnalyserBadMultiple = 30,
  kAnalyserFilterWithDownsampling = 31,
  kAnalyserUndefined = 32,
};

// The text of a code; codes outside 0 .. 32 give the text of 32.
const wchar_t* AnalyserErrorText(int code);
