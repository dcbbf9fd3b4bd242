#pragma once

#include <string>

namespace platform {

class MetafileWriter;

// Encodes a recorded picture as an enhanced metafile (EMF) file.
std::string EncodeEmf(const MetafileWriter& picture);

}  // namespace platform
