// Reading a whole small file (a configuration, an asset) as text, without the surprises of a bare
// ifstream: a folder in the file's place or a read error is an answer, never an exception.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Fills `text` with the file's bytes. Returns false with `error` in a few words ("is a folder",
// "cannot be read (Permission denied)") when the file cannot be read whole.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error);

}  // namespace platform
