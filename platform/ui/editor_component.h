#pragma once

namespace platform {

// Makes sure the text-editor component can create its controls; false when it cannot.
bool RegisterEditorComponent();

}  // namespace platform
