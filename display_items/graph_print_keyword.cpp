#include "display_items/graph_print_keyword.h"

#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "display_items/print_request.h"

int32_t SetGraphPrint(SGraphCommandContext& c) {
  // The edits stay pending whatever /A says, as after any print.
  c.m_bKeepPending = true;
  SPictureFileError error;
  return c.m_proxy.PrintOrCopy(c.Arguments(), c.m_options, &error)
             ? 0
             : RefusedPrint(c.m_shell, c.Arguments(), rc::kGraphPrintFailed, error);
}
