/*
 * Creates a throwaway QsciScintilla and checks that its new document reports length 0.
 */
#include "platform/ui/editor_component.h"

#include <Qsci/qsciscintilla.h>

#include <memory>

namespace platform {

bool RegisterEditorComponent() {
  auto probe = std::make_unique<QsciScintilla>();
  return probe->SendScintilla(QsciScintilla::SCI_GETLENGTH) == 0;
}

}  // namespace platform
