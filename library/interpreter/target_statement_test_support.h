#pragma once

#include <cstdint>

#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/interpreter_services.h"
#include "shell/core/shell.h"

// The interpreter as the program has it, but the statement after the line
// m_nArmAfter of the macro's own frame (the target) runs through RunTarget,
// once: a world arms its fault around exactly that statement.
class CTargetStatementServices : public CInterpreterServices {
 public:
  bool RunNextStatement(CShell& shell) final {
    CFrame* pFrame = GetTopFrame(shell);
    const bool bTarget = pFrame && !m_bArmed && pFrame->GetLine() == m_nArmAfter && shell.GetDepth() <= 1;
    if (!bTarget) return CInterpreterServices::RunNextStatement(shell);
    m_bArmed = true;
    return RunTarget(shell);
  }

  int32_t m_nArmAfter = -1;
  bool m_bArmed = false;

 protected:
  virtual bool RunTarget(CShell& shell) = 0;
  bool RunStatement(CShell& shell) { return CInterpreterServices::RunNextStatement(shell); }
};
