/*
 * Names the result numbers that commands hand back and declares the functions that classify,
 * convert and explain them. IsSoftRC and IsHardRC judge by the number alone, ToSoftRC leads from a
 * hard code to its soft twin, and GetRCMessage leads to the text. Failures of the operating system
 * enter through Win32ErrorToRC or ErrnoToRC, with a default for errors that have no entry. Several
 * names may stand for one number, so the particular meaning of a name is lost once the code has
 * been returned.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Return codes: 0 is success, 1 to 485 index the one message table that all
// subsystems share, anything else is unknown. A code is hard (an error that
// may interrupt the macro) or soft (a warning or a "not found" answer). Many
// hard codes have a soft twin with the same or nearly the same text.

constexpr int32_t kReturnCodeCount = 486;  // codes 0 to 485

// The codes commands give, by what they mean to the caller. Where one
// number carries several meanings, each meaning has its own name; the
// texts are those of the message table. Code constants live here only
// (the CTest test return_codes checks it).
namespace rc {
// As inline constexpr values, the names are shared by all sources that include this header and can
// serve as case labels. Names with equal values, such as the four that are 7, cannot be labels of
// the same switch.
inline constexpr int32_t kOutOfMemory = 1;
// Pairs by name with kTooFewArgumentsSoft at 351, as kTooManyArguments (3) does with 458. The
// distances are 349 and 455, so a twin has to be looked up with ToSoftRC and cannot be found by
// adding an offset.
inline constexpr int32_t kTooFewArguments = 2;
inline constexpr int32_t kTooManyArguments = 3;
// Leaves open which argument is meant; the numbered codes from kFirstArgumentInvalid (64) on carry
// the position as well.
inline constexpr int32_t kInvalidArgument = 4;
inline constexpr int32_t kInvalidOption = 5;
inline constexpr int32_t kMissingOption = 6;
// An instance LOCK or UNLOCK the lock state refused.
inline constexpr int32_t kLockRefused = 7;
// A method called where no instance is at hand.
inline constexpr int32_t kNoInstance = 7;
// Shares 7 with its neighbours. A comparison with this name is therefore also true for a refused
// lock or a method without an instance, and the caller has to know from the command it ran which
// case applies.
inline constexpr int32_t kNotExecuted = 7;
// A control statement inside an inline command.
inline constexpr int32_t kControlInInlineCommand = 7;
// A jump, condition, GOTO or EXIT outside a running macro.
inline constexpr int32_t kNoMacroFrame = 8;
// The same number as kNoMacroFrame, so both get the same text and the same hard or soft answer.
// Only the place that returned it separates the two meanings.
inline constexpr int32_t kUnknownMacro = 8;
inline constexpr int32_t kSystemCallFailed = 9;
inline constexpr int32_t kUnknownLabel = 10;
inline constexpr int32_t kExpressionSyntaxError = 11;
inline constexpr int32_t kConditionSyntaxError = 12;
inline constexpr int32_t kNoEnvironment = 13;
inline constexpr int32_t kShellBusy = 14;
// MSG to a shell that does not exist (a soft code).
inline constexpr int32_t kNoSuchShell = 15;
// Also 15, the number described above as soft. Softness belongs to the number, so this code is
// soft too, although its name does not show it. A missing Soft suffix is therefore no proof that a
// code is hard.
inline constexpr int32_t kShellCancelled = 15;
inline constexpr int32_t kEmptyExpression = 16;
inline constexpr int32_t kEndOfExpressionExpected = 17;
inline constexpr int32_t kDoesNotCompute = 18;
// From here to 25, each arithmetic operator has a failure code of its own. The logical and
// comparison operators have theirs far away, at 353 to 361, so a test for a failed operator has to
// cover both ranges.
inline constexpr int32_t kAdditionFailed = 19;
inline constexpr int32_t kSubtractionFailed = 20;
inline constexpr int32_t kMultiplicationFailed = 21;
inline constexpr int32_t kDivisionFailed = 22;
inline constexpr int32_t kModulusFailed = 23;
inline constexpr int32_t kPowerFailed = 24;
inline constexpr int32_t kNegationFailed = 25;
inline constexpr int32_t kInternalParserError = 26;
inline constexpr int32_t kBarExpected = 27;
inline constexpr int32_t kClosedBracketExpected = 28;
// 29 is skipped, but it lies within 0 to 485 and so still counts as a code of the message table. A
// gap between the names does not mean that the number is free for a new meaning.
inline constexpr int32_t kIncompatibleAssignment = 30;
inline constexpr int32_t kNameExpected = 31;
inline constexpr int32_t kBadFunctionName = 32;
inline constexpr int32_t kEvalFunctionFailed = 33;
inline constexpr int32_t kUnexpectedEnd = 34;
// Tied to the first argument, while kArgumentNotLValue (44) leaves the position open. The numbers
// 37 to 43 between the two have no names here.
inline constexpr int32_t kFirstArgumentNotLValue = 36;
inline constexpr int32_t kArgumentNotLValue = 44;
inline constexpr int32_t kConstantExpected = 45;
inline constexpr int32_t kFileNotFound = 46;
inline constexpr int32_t kAccessDenied = 47;
inline constexpr int32_t kDeviceNotReady = 48;
// Can also mean a lock: ErrnoToRC treats EWOULDBLOCK as a sharing violation, so the file itself
// may have been opened without trouble.
inline constexpr int32_t kSharingViolation = 49;
inline constexpr int32_t kUnexpectedEndOfFile = 50;
inline constexpr int32_t kOpenFailed = 52;
inline constexpr int32_t kDiskFull = 53;
inline constexpr int32_t kInvalidFilename = 54;
// A separate number from kCannotCreateFile (331). The same suffix separates 9 from 247 and 316
// from 455, so code that wants to catch such a failure in either form has to compare with both
// numbers.
inline constexpr int32_t kCannotCreateFileNoReason = 56;
inline constexpr int32_t kNoSuchField = 57;
inline constexpr int32_t kWrongFieldType = 58;
inline constexpr int32_t kNoSuchInputHere = 59;
inline constexpr int32_t kNoSuchOutput = 60;
inline constexpr int32_t kWrongSignalKind = 61;
inline constexpr int32_t kNullBuffer = 62;
inline constexpr int32_t kNoStream = 63;
// Starts a run in which argument n has the code 63 + n: the first gives 64, the tenth 73 and the
// thirtieth 93. Arguments 11 to 29 have no names here. The formula must not be used beyond 30,
// because 94 already means kCannotAttachSoundfile.
inline constexpr int32_t kFirstArgumentInvalid = 64;
// kUnknownSubCommand has this value too, so after a SET command 65 may stand for an unknown
// sub-command.
inline constexpr int32_t kSecondArgumentInvalid = 65;
// Word 1 of a SET command names no sub-command.
inline constexpr int32_t kUnknownSubCommand = 65;
inline constexpr int32_t kThirdArgumentInvalid = 66;
inline constexpr int32_t kFourthArgumentInvalid = 67;
inline constexpr int32_t kFifthArgumentInvalid = 68;
inline constexpr int32_t kSixthArgumentInvalid = 69;
inline constexpr int32_t kSeventhArgumentInvalid = 70;
inline constexpr int32_t kEighthArgumentInvalid = 71;
inline constexpr int32_t kNinthArgumentInvalid = 72;
inline constexpr int32_t kTenthArgumentInvalid = 73;
// The last of the numbered "argument is invalid" codes.
inline constexpr int32_t kThirtiethArgumentInvalid = 93;
inline constexpr int32_t kCannotAttachSoundfile = 94;
inline constexpr int32_t kCannotSetUpSequence = 95;
inline constexpr int32_t kTypeMismatch = 96;
inline constexpr int32_t kXmlFileExpected = 97;
inline constexpr int32_t kNoSourceCode = 98;
inline constexpr int32_t kSourceNotLoaded = 99;
inline constexpr int32_t kSpuInitStep1Failed = 100;
inline constexpr int32_t kSpuInitStep2Failed = 101;
inline constexpr int32_t kAtomNotFound = 102;
inline constexpr int32_t kRecursiveSpu = 103;
inline constexpr int32_t kNoSpuPseudoName = 104;
inline constexpr int32_t kNoSpuDefinition = 105;
inline constexpr int32_t kUnconnectedSpuOutput = 106;
inline constexpr int32_t kFileTooLarge = 107;
inline constexpr int32_t kNoSoundfileSelected = 108;
inline constexpr int32_t kInvalidDialogItem = 109;
inline constexpr int32_t kOptionArgumentMissing = 110;
inline constexpr int32_t kBadOptionArgument = 111;
// The three neighbours 112, 113 and 114 have their Soft names at 409, 446 and 420. Codes that
// stand together on the hard side may be scattered, and in another order, on the soft side.
inline constexpr int32_t kBadFieldType = 112;
inline constexpr int32_t kBadFieldRepetition = 113;
inline constexpr int32_t kBadFieldDefinition = 114;
inline constexpr int32_t kTableOrNumberExpected = 115;
inline constexpr int32_t kNoFormatString = 116;
inline constexpr int32_t kLonelyPercent = 117;
inline constexpr int32_t kTwoDotsInFormat = 118;
inline constexpr int32_t kTwoLongModifiers = 119;
inline constexpr int32_t kBadFormatLetter = 120;
inline constexpr int32_t kFormatWithoutArguments = 121;
inline constexpr int32_t kNonNumericLength = 122;
inline constexpr int32_t kNonNumericTimeLength = 123;
// The XML failures do not form one range. Besides 124 to 143 there are 97, several between 282 and
// 288, 297, 308, 309, 324 and, mixed with an unrelated code, 395 to 400. A range check would miss
// some of them, so compare with the single names.
inline constexpr int32_t kXmlValidationFailed = 124;
inline constexpr int32_t kXmlInsertionFailed = 125;
inline constexpr int32_t kXmlAddElementFailed = 127;
inline constexpr int32_t kXmlAddDataFailed = 128;
inline constexpr int32_t kXmlFirstElementFailed = 129;
inline constexpr int32_t kXmlLastElementFailed = 130;
inline constexpr int32_t kXmlSetAttributeFailed = 131;
inline constexpr int32_t kXmlPositionUnset = 132;
inline constexpr int32_t kXmlParentAttributeFailed = 133;
inline constexpr int32_t kXmlSetDataFailed = 134;
inline constexpr int32_t kXmlGetDataFailed = 135;
inline constexpr int32_t kXmlNextElementFailed = 136;
inline constexpr int32_t kXmlRootElementFailed = 137;
inline constexpr int32_t kXmlRootAttributesFailed = 138;
inline constexpr int32_t kXmlRequiredAttributesMissing = 139;
inline constexpr int32_t kXmlDeleteNodeFailed = 140;
inline constexpr int32_t kXmlDocTypeFailed = 141;
inline constexpr int32_t kXmlRemoveFailed = 142;
inline constexpr int32_t kXmlExtractFailed = 143;
inline constexpr int32_t kWaveOutOfRange = 150;
inline constexpr int32_t kBadTableIndex = 151;
inline constexpr int32_t kNumberExpected = 152;
// Has its Soft name at 423. kBadTableIndex (151) is a different number, so a test for one does not
// catch the other.
inline constexpr int32_t kTableIndexOutOfRange = 153;
inline constexpr int32_t kIntegerExpected = 154;
inline constexpr int32_t kNumericFieldExpected = 155;
inline constexpr int32_t kBadPreprocessorConstant = 156;
// A command or item kind whose work is not in this build: "not (yet) supported".
inline constexpr int32_t kCommandNotBuilt = 157;
inline constexpr int32_t kColonExpected = 161;
inline constexpr int32_t kInvalidNumbers = 163;
inline constexpr int32_t kRowsDoNotMatchSignal = 164;
inline constexpr int32_t kColumnsDoNotMatchChannels = 165;
inline constexpr int32_t kChannelsDoNotMatch = 166;
inline constexpr int32_t kNoWritableBuffer = 167;
inline constexpr int32_t kInvalidStream = 168;
inline constexpr int32_t kBadStreamAccess = 169;
inline constexpr int32_t kBadStreamCoding = 170;
inline constexpr int32_t kStreamWithoutSoundfile = 171;
inline constexpr int32_t kRangeOutside = 172;
inline constexpr int32_t kBadStreamFlag = 173;
inline constexpr int32_t kAssignmentFailed = 174;
inline constexpr int32_t kBadWaveSource = 177;
inline constexpr int32_t kBadFieldFormat = 178;
inline constexpr int32_t kAssignedToItself = 179;
// The row code comes first in this pair and in the next one, 182 and 183, so the column code is
// the row code plus one in both.
inline constexpr int32_t kBadTableRow = 180;
inline constexpr int32_t kBadTableColumn = 181;
inline constexpr int32_t kTableRowOutOfBounds = 182;
inline constexpr int32_t kTableColumnOutOfBounds = 183;
inline constexpr int32_t kFieldNotEditable = 185;
inline constexpr int32_t kTableAlreadyEditing = 186;
inline constexpr int32_t kNoSuchControl = 187;
inline constexpr int32_t kControlNotBound = 188;
inline constexpr int32_t kInvalidSegmentStart = 189;
inline constexpr int32_t kInvalidSegmentEnd = 190;
inline constexpr int32_t kTruncateFailed = 193;
inline constexpr int32_t kNoSuchEntry = 194;
inline constexpr int32_t kFileOfKnownKindExpected = 195;
inline constexpr int32_t kBinaryOrSectionFileExpected = 196;
inline constexpr int32_t kPositionArgumentUnset = 197;
inline constexpr int32_t kSumOfHeightsNotPositive = 199;
inline constexpr int32_t kBadSamplingRate = 200;
// The current soundfile cannot be opened or attached.
inline constexpr int32_t kSoundfileNotAttached = 204;
inline constexpr int32_t kNoMasterStream = 207;
inline constexpr int32_t kSlaveBeginOutside = 208;
inline constexpr int32_t kSlaveEndOutside = 209;
inline constexpr int32_t kEmptySlaveRange = 210;
inline constexpr int32_t kStackOverflow = 211;
inline constexpr int32_t kParseAborted = 212;
inline constexpr int32_t kCommaExpected = 213;
inline constexpr int32_t kSoundfileExpected = 214;
inline constexpr int32_t kTableWidthMismatch = 216;
inline constexpr int32_t kNotOpenForReading = 217;
inline constexpr int32_t kNotOpenForWriting = 218;
inline constexpr int32_t kFileNotOpen = 219;
inline constexpr int32_t kSectionOrTextFileExpected = 220;
inline constexpr int32_t kNoNameOrType = 221;
inline constexpr int32_t kBadRecordIndex = 223;
inline constexpr int32_t kNoSuchRecord = 224;
// Also: a binary record that cannot be read into a numeric item.
inline constexpr int32_t kCorruptRecordHeader = 226;
inline constexpr int32_t kRecordDataTruncated = 228;
inline constexpr int32_t kBinaryFileOnly = 229;
inline constexpr int32_t kNotNumericSource = 230;
inline constexpr int32_t kBinaryWriteError = 231;
// Loading has one code for each file kind: 233 binary, 234 text, 235 section. The write codes are
// 231, 236 and 237, which is 2 lower for binary files but 2 higher for the others, so one cannot
// be computed from the other.
inline constexpr int32_t kBinaryLoadFailed = 233;
inline constexpr int32_t kTextLoadFailed = 234;
inline constexpr int32_t kSectionLoadFailed = 235;
inline constexpr int32_t kTextWriteFailed = 236;
inline constexpr int32_t kSectionWriteFailed = 237;
inline constexpr int32_t kNoSuchVariable = 240;
inline constexpr int32_t kNoSuchDirectory = 241;
inline constexpr int32_t kPathTooLong = 242;
inline constexpr int32_t kBadSegmentAddress = 243;
inline constexpr int32_t kTooManyTemporaryFiles = 244;
inline constexpr int32_t kInvalidDriveLetter = 245;
inline constexpr int32_t kSystemCallFailedNoReason = 247;
inline constexpr int32_t kBadStringIndex = 254;
inline constexpr int32_t kBadStringLength = 255;
inline constexpr int32_t kGraphNotZoomable = 256;
inline constexpr int32_t kMinimumNotBelowMaximum = 257;
inline constexpr int32_t kInconsistentAsterisks = 258;
inline constexpr int32_t kIneffectiveStatement = 259;
inline constexpr int32_t kWordIndexOutOfRange = 260;
inline constexpr int32_t kUnsupportedItemType = 261;
inline constexpr int32_t kNoOutputData = 262;
inline constexpr int32_t kDcomInvokeFailed = 263;
inline constexpr int32_t kCannotGrowTable = 264;
inline constexpr int32_t kNoUniqueName = 265;
inline constexpr int32_t kDcomFailedNoReason = 266;
inline constexpr int32_t kCannotGetDcomVariable = 267;
inline constexpr int32_t kDdeConversionFailed = 268;
inline constexpr int32_t kDdePokeFailed = 269;
inline constexpr int32_t kDdeRequestFailed = 270;
inline constexpr int32_t kDdeAdviseFailed = 271;
inline constexpr int32_t kDdeStopAdviseFailed = 272;
inline constexpr int32_t kDdeExecuteFailed = 273;
inline constexpr int32_t kCannotAddDialogControl = 274;
// Deleting and renaming have Soft names 39 higher, at 314 and 315. The pattern ends there:
// kCannotCopyFile (277) has no Soft name here, and 277 + 39 is 316, which is kLoadFailed.
inline constexpr int32_t kCannotDeleteFile = 275;
inline constexpr int32_t kCannotRenameFile = 276;
inline constexpr int32_t kCannotCopyFile = 277;
inline constexpr int32_t kUnexpectedException = 278;
inline constexpr int32_t kBadPath = 279;
// A search without any hit and one that has run out of hits give different numbers, so a loop that
// should stop in both cases has to test for 280 and 281.
inline constexpr int32_t kFindFoundNothing = 280;
inline constexpr int32_t kFindFoundNoMore = 281;
inline constexpr int32_t kXmlLoadFailed = 282;
inline constexpr int32_t kXmlSaveFailed = 283;
inline constexpr int32_t kXmlRestoreFailed = 285;
inline constexpr int32_t kXmlGotoFailed = 286;
inline constexpr int32_t kXmlAddDocumentFailed = 287;
inline constexpr int32_t kXmlAddNodeFailed = 288;
inline constexpr int32_t kCannotFormatIref = 289;
inline constexpr int32_t kIrefNotFound = 290;
inline constexpr int32_t kNoSuchFileItem = 291;
inline constexpr int32_t kNoSuchXmlElement = 297;
inline constexpr int32_t kBadGain = 298;
inline constexpr int32_t kNotAnExpression = 299;
inline constexpr int32_t kTerminalOrBracketExpected = 300;
inline constexpr int32_t kEmptyAssignmentTarget = 303;
inline constexpr int32_t kFilePositionsDiffer = 304;
inline constexpr int32_t kBadSegmentExpression = 306;
// The first name with the suffix Soft. It lies 23 above its hard code 285, and the next one lies
// 23 above 286, but 310 belongs to 197. Neighbours among the soft codes need not be neighbours
// among the hard ones.
inline constexpr int32_t kXmlRestoreFailedSoft = 308;
inline constexpr int32_t kXmlGotoFailedSoft = 309;
inline constexpr int32_t kPositionArgumentUnsetSoft = 310;
inline constexpr int32_t kCannotUnloadSoundfile = 311;
// Not the value of kFileNotFound (46), although the names say much the same. Code that reacts to a
// missing file has to know which of the two it can receive, or test for both.
inline constexpr int32_t kNoSuchFile = 313;
inline constexpr int32_t kCannotDeleteFileSoft = 314;
inline constexpr int32_t kCannotRenameFileSoft = 315;
inline constexpr int32_t kLoadFailed = 316;
inline constexpr int32_t kSaveFailed = 317;
inline constexpr int32_t kCannotFormatIrefSoft = 322;
inline constexpr int32_t kBadFileArgument = 323;
inline constexpr int32_t kNoSuchXmlPosition = 324;
inline constexpr int32_t kNoSuchClass = 325;
inline constexpr int32_t kNoMemberName = 326;
inline constexpr int32_t kNoSuchMethod = 327;
inline constexpr int32_t kEmptyOptionArgument = 328;
inline constexpr int32_t kInvalidOptionArgument = 329;
inline constexpr int32_t kOneCharacterOptionArgument = 330;
inline constexpr int32_t kCannotCreateFile = 331;
inline constexpr int32_t kCannotPostSpuMessage = 332;
inline constexpr int32_t kCannotAllocateFile = 333;
// NEW DISPLAY with no graph cells and no dialog pane.
inline constexpr int32_t kBadLeftOrRight = 334;
inline constexpr int32_t kBadTopOrBottom = 335;
inline constexpr int32_t kBadDisplayMinMax = 336;
inline constexpr int32_t kDisplayWithoutCells = 338;
inline constexpr int32_t kCannotInitSlaveStream = 339;
inline constexpr int32_t kCannotUnloadSpu = 340;
inline constexpr int32_t kCannotUnloadMacro = 342;
inline constexpr int32_t kCannotUnloadSource = 344;
inline constexpr int32_t kCannotAllocateItem = 348;
inline constexpr int32_t kShellNotFound = 349;
// Directly follows its hard code 349, as 382 follows 381 and 411 follows 410. The next two do not
// keep to this: 351 belongs to 2 and 352 to 96, so the number before a soft code is not reliably
// its hard one.
inline constexpr int32_t kShellNotFoundSoft = 350;
inline constexpr int32_t kTooFewArgumentsSoft = 351;
inline constexpr int32_t kTypeMismatchSoft = 352;
inline constexpr int32_t kLogicalNotFailed = 353;
inline constexpr int32_t kLogicalAndFailed = 354;
inline constexpr int32_t kLogicalOrFailed = 355;
inline constexpr int32_t kEqualityFailed = 356;
inline constexpr int32_t kInequalityFailed = 357;
inline constexpr int32_t kGreaterFailed = 358;
inline constexpr int32_t kLessFailed = 359;
inline constexpr int32_t kGreaterOrEqualFailed = 360;
inline constexpr int32_t kLessOrEqualFailed = 361;
// The soft run has the code 362 + n for argument n, 299 above the hard one: 65 becomes 364 and 70
// becomes 369. It covers only the second to the seventh argument; the first and those from the
// eighth on have no Soft names here.
inline constexpr int32_t kSecondArgumentInvalidSoft = 364;
inline constexpr int32_t kThirdArgumentInvalidSoft = 365;
inline constexpr int32_t kFourthArgumentInvalidSoft = 366;
inline constexpr int32_t kFifthArgumentInvalidSoft = 367;
inline constexpr int32_t kSixthArgumentInvalidSoft = 368;
inline constexpr int32_t kSeventhArgumentInvalidSoft = 369;
inline constexpr int32_t kProtectedItem = 371;
inline constexpr int32_t kSpuStillActive = 373;
inline constexpr int32_t kWaveInUse = 375;
inline constexpr int32_t kNoSuchItem = 379;
// Lock results are spread over several numbers: 381 and 383 here, 385 for a dialog control, 410
// for a caller that is not the owner, 469 for a violation and 7 for an instance lock. Handling 381
// alone does not cover the others.
inline constexpr int32_t kLockedBySomeoneElse = 381;
inline constexpr int32_t kLockedBySomeoneElseSoft = 382;
inline constexpr int32_t kAlreadyOwner = 383;
inline constexpr int32_t kAlreadyOwnerSoft = 384;
// A dialog control could not take a TABLE item another shell keeps locked.
inline constexpr int32_t kGuiTransferLocked = 385;
// A slider's range or value that it cannot show.
inline constexpr int32_t kBadSliderValue = 387;
inline constexpr int32_t kNoSuchFieldSoft = 389;
inline constexpr int32_t kNoTrimSide = 392;
inline constexpr int32_t kNoTrimSideSoft = 393;
// From here to 400 the soft names stand apart from their hard codes: 394 belongs to 6, 395 to 287,
// 396 to 97, 397 to 5, 398 to 127, 399 to 132 and 400 to 133. No order links the two sides, so
// each pair has to be checked by itself.
inline constexpr int32_t kMissingOptionSoft = 394;
inline constexpr int32_t kXmlAddDocumentFailedSoft = 395;
inline constexpr int32_t kXmlFileExpectedSoft = 396;
inline constexpr int32_t kInvalidOptionSoft = 397;
inline constexpr int32_t kXmlAddElementFailedSoft = 398;
inline constexpr int32_t kXmlPositionUnsetSoft = 399;
inline constexpr int32_t kXmlParentAttributeFailedSoft = 400;
inline constexpr int32_t kTooManyFields = 401;
inline constexpr int32_t kTooManyFieldsSoft = 402;
inline constexpr int32_t kNegativeFieldIndex = 403;
inline constexpr int32_t kNegativeFieldIndexSoft = 404;
inline constexpr int32_t kFieldRedefined = 405;
inline constexpr int32_t kFieldRedefinedSoft = 406;
inline constexpr int32_t kNonNumericParameterField = 407;
inline constexpr int32_t kNonNumericParameterFieldSoft = 408;
// Belongs to kBadFieldType (112), not to the number before it. From 401 to 408 hard and soft codes
// alternate with the hard ones odd; this single entry shifts the pattern, and from 410 to 419 the
// hard ones are even.
inline constexpr int32_t kBadFieldTypeSoft = 409;
inline constexpr int32_t kNotOwner = 410;
inline constexpr int32_t kNotOwnerSoft = 411;
inline constexpr int32_t kClipboardFailed = 412;
inline constexpr int32_t kClipboardFailedSoft = 413;
inline constexpr int32_t kCannotAddEntry = 414;
inline constexpr int32_t kCannotAddEntrySoft = 415;
inline constexpr int32_t kNoSuchEntryIndex = 416;
inline constexpr int32_t kNoSuchEntryIndexSoft = 417;
inline constexpr int32_t kEntryAccessFailed = 418;
inline constexpr int32_t kEntryAccessFailedSoft = 419;
inline constexpr int32_t kBadFieldDefinitionSoft = 420;
inline constexpr int32_t kEntryLost = 422;
inline constexpr int32_t kTableIndexOutOfRangeSoft = 423;
inline constexpr int32_t kCannotDeleteEntry = 424;
inline constexpr int32_t kCannotDeleteEntrySoft = 425;
inline constexpr int32_t kNoSuchHelpfile = 427;
inline constexpr int32_t kOsCommandFailed = 430;
inline constexpr int32_t kNoValueTable = 432;
inline constexpr int32_t kBadFieldRepetitionSoft = 446;
inline constexpr int32_t kBadRowsPerRow = 447;
inline constexpr int32_t kNoInput = 448;
inline constexpr int32_t kSetDataFailed = 450;
inline constexpr int32_t kSetFunctionFailed = 451;
inline constexpr int32_t kGraphPrintFailed = 454;
inline constexpr int32_t kLoadFailedNoReason = 455;
inline constexpr int32_t kInvalidDisplayWidth = 456;
inline constexpr int32_t kDisplayPrintFailed = 457;
inline constexpr int32_t kCannotRenameField = 459;
inline constexpr int32_t kCannotRenameFieldSoft = 460;
inline constexpr int32_t kBadFieldName = 461;
inline constexpr int32_t kBadFieldNameSoft = 462;
inline constexpr int32_t kLockViolation = 469;
inline constexpr int32_t kIllFormedCellMessage = 477;
// The list leaves numeric order here: 458, 463 and 465 come after 477. To see whether a number
// already has a name, search for the value and not for the place where it should stand, since a
// second name for the same number compiles without complaint.
inline constexpr int32_t kTooManyArgumentsSoft = 458;
inline constexpr int32_t kNotForThisControl = 463;
inline constexpr int32_t kUnknownFunctionCode = 465;
inline constexpr int32_t kTooLargeForSpelling = 481;
inline constexpr int32_t kTooLargeForSpellingSoft = 482;
inline constexpr int32_t kMarkerTableWithoutId = 483;
inline constexpr int32_t kCannotAllocateItemSoft = 484;
// The highest code, equal to kReturnCodeCount - 1. A new code 486 would be treated as unknown
// unless the count and the message table grow with it.
inline constexpr int32_t kUnsupportedByteOrderMark = 485;
}  // namespace rc

// True for 0 and the soft codes; unknown codes are hard.
bool IsSoftRC(int32_t code);
// Under the rule above, a number outside the table, such as 486 or -1, is hard, so an unexpected
// value is treated as an error and not as a mere warning.
bool IsHardRC(int32_t code);

// The code's soft twin, or defaultCode for a code without one.
int32_t ToSoftRC(int32_t code, int32_t defaultCode);

// A Windows error code as a hard code, or with soft as its soft counterpart;
// defaultCode for an error the table does not list.
int32_t Win32ErrorToRC(uint32_t error, bool soft, int32_t defaultCode);

// The same for an errno value of a failed operation on a file or path.
// EINVAL counts as an invalid name, since that is what it means there, and
// EWOULDBLOCK, a lock that another holder of the file keeps, as a sharing
// violation.
int32_t ErrnoToRC(int error, bool soft, int32_t defaultCode);

// The code's text from the static table: code 0 has its own explanatory
// text, codes outside 0 to 485 the unknown-code text.
const wchar_t* GetRCMessage(int32_t code);
// Delivers the text in a string that the caller owns and may extend, whereas GetRCMessage returns
// a pointer to constant text that must be neither changed nor freed.
void GetReturnCodeText(int32_t code, std::wstring& text);
// What a message adds for a word that is not what it should be:
// "'word' should be what".
std::wstring WordShouldBe(std::wstring_view word, std::wstring_view what);
