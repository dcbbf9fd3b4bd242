#pragma once

#include <span>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellFile;

// The sub-commands of SET FILE, by their index in the keyword list.
enum EFileSubCommand : int {
  kFileStatus, kFileDelete, kFileRename, kFileCopy, kFileFind, kFileNext, kFileLoad, kFileSave, kFileList,
  kFileSync, kFileLock, kFileUnlock, kFilePosition, kFileAddFile, kFileAddTable, kFileAddElement,
  kFileSetAttribute, kFileDeleteElement, kFileSetData, kFileGetData, kFileGoto, kFileRoot, kFileAddNode,
  kFileDocType, kFileValidate, kFileExtractFile, kFileExtractTable, kFileSort, kFileTryLock
};

// The XML sub-commands of SET FILE on an XML item (FIND, LOAD and SAVE
// among them); the caller holds the item's lock. Edits that can be undone
// leave the document and its position as they were when they fail. Tables
// and other FILE items that arguments name are the shell's.
int SetFileXmlCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                      CShellFile& file, int command);
