// Drive letters of the unit mapped onto folders: C: holds the recordings and the program's data, D: and E:
// are the USB drives. Paths in the device's style ("C:\WAV\File3.WAV") are turned into real paths here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DriveMap {
  public:
    virtual ~DriveMap() = default;
    // Folder standing for `drive` ('C', 'D', 'E'; either case), or nothing when the drive is absent.
    virtual std::optional<std::filesystem::path> root(char drive) const = 0;
    // Bytes free for the user on `drive`, or nothing when unknown.
    virtual std::optional<uint64_t> freeBytes(char drive) const;

    // "C:\WAV\File3.WAV" -> <root of C>/WAV/File3.WAV. An existing file or folder whose name differs only
    // in letter case is used as it is found. Nothing for an absent drive, a path without a drive letter or
    // one that climbs out of the drive ("..").
    std::optional<std::filesystem::path> map(std::string_view dosPath) const;
    bool exists(std::string_view dosPath) const;
};

// Drives given as folders (C: must be given; D: and E: may be absent).
class FolderDriveMap : public DriveMap {
  public:
    FolderDriveMap(std::filesystem::path c, std::optional<std::filesystem::path> d = {},
                   std::optional<std::filesystem::path> e = {});
    std::optional<std::filesystem::path> root(char drive) const override;

  private:
    std::filesystem::path c_;
    std::optional<std::filesystem::path> d_, e_;
};

// Mount points of removable drives under /media or /run/media, in the order of `mountsFile`
// (the format of /proc/mounts; octal escapes such as "\040" are decoded).
std::vector<std::filesystem::path> removableMounts(const std::filesystem::path& mountsFile = "/proc/mounts");

// The mapping the program uses. With `drivesDir`: C: = drivesDir/C (created), D:/E: = drivesDir/D, /E when
// they exist. Without: C: = $XDG_DATA_HOME/kvestra (default ~/.local/share/kvestra, created), D: and E: the
// first and second removable drives. Throws std::filesystem::filesystem_error when C: cannot be created.
std::unique_ptr<DriveMap> makeDriveMap(const std::string& drivesDir);

}  // namespace kv
