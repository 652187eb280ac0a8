// Access codes in the game's formats, made from the system's secure random source, and the small
// file the embedded server keeps them in.
#pragma once

#include <filesystem>
#include <string>

namespace scores {

struct Codes {
  std::string privateCode;
  std::string publicCode;
};

// False (with `error`) only when the system's random source fails.
bool MakeCodes(Codes& codes, std::string& error);

enum class CodesFileState { Loaded, Missing, Damaged, Unreadable };

// Reads "privateCode=..." and "publicCode=..." lines. Damaged: the file is there but is not two
// codes in their formats. `error` says why for Damaged and Unreadable (never quoting a code).
CodesFileState ReadCodesFile(const std::filesystem::path& path, Codes& codes, std::string& error);

// Writes the file whole or not at all (a temporary file with mode 0600, synced, then renamed).
bool WriteCodesFile(const std::filesystem::path& path, const Codes& codes, std::string& error);

}  // namespace scores
