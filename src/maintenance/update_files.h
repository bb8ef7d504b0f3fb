// The files of a software update: finding each target's file on the USB drives D: and E:, and installing a
// new interface in the program folder on C: with the start script that names it.
//
// A target's file is "ZELKO*" with the target's extension, letter case ignored as the drives' folders are
// searched on Linux. The name is taken only when it holds letters, digits, '.', '_' and '-': it goes into
// the start script's line, which the launcher runs, so nothing a shell would act on may come with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class DriveMap;

enum class UpdateTarget { UserInterface, Firmware, Driver };

namespace update {

inline constexpr const char* kNamePrefix = "ZELKO";
inline constexpr const char* kProgramFolder = "C:\\ZELKO";
inline constexpr const char* kStartScript = "C:\\ZELKO\\Start.bat";
inline constexpr const char* kStartPrefix = "start C:\\ZELKO\\";

// ".EXE", ".RPD" or ".BIN".
const char* extension(UpdateTarget target);

// The name fits the target's pattern and holds nothing but letters, digits, '.', '_' and '-'.
bool acceptableName(UpdateTarget target, std::string_view name);

struct FoundFile {
    std::string name;            // as found on the drive
    std::filesystem::path path;  // the real path
    char drive = 0;              // 'D' or 'E'
};

// The target's file on D:, else on E:: of the acceptable regular files of a drive's top folder, the first
// by name. Nothing when neither drive holds one (or neither drive is there).
std::optional<FoundFile> findUpdateFile(const DriveMap& drives, UpdateTarget target);

// The start script's text: "start C:\ZELKO\<name>" and "exit", each line ended by CR LF.
std::string startScript(const std::string& name);

// Copies `source` into the program folder on C: (created when missing) under `name`, executable, and
// writes the start script naming it. Both files are written to temporary files first, checked for their
// full size and renamed into place, so a pulled drive or a full disk leaves the previous ones whole.
// False when anything failed; `error` says what.
bool installInterface(const DriveMap& drives, const std::filesystem::path& source, const std::string& name,
                      std::string* error = nullptr);

}  // namespace update
}  // namespace kv
