// Read-back: the default framebuffer's pixels as a PNG file (screenshots). Backend-private.
#pragma once

#include <filesystem>

namespace platform {
class Log;
}

namespace platform::gl {

// The drawable (width x height pixels) read back and written to `file`; false (with a log line)
// when it cannot be written.
bool SaveScreenshot(int width, int height, const std::filesystem::path& file, Log* log);

}  // namespace platform::gl
