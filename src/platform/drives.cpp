/*
 * Resolves device-style drive paths onto real folders. DriveMap::map checks the drive letter, asks
 * root() for that drive's folder, then splits the rest on either slash and walks it one name at a
 * time through findEntry, which accepts differences in letter case. FolderDriveMap supplies the
 * roots. makeDriveMap builds one from a given folder, or from the user's data folder plus the
 * first two removable mounts read from the mounts file.
 */
#include "platform/drives.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

std::optional<uint64_t> DriveMap::freeBytes(char drive) const {
    const auto r = root(drive);
    if (!r) return std::nullopt;
    std::error_code ec;
    const fs::space_info info = fs::space(*r, ec);
    // A field the system cannot report comes back as the all-ones value; that is treated as
    // unknown, like an error.
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return uint64_t(info.available);
}

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of `dir` named `name`, or the first one equal to it but for letter case, or `dir/name`.
fs::path findEntry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::path exact = dir / name;
    // The exact name is tried first, so the usual case costs no directory scan. Case-insensitive
    // matches come in listing order. When nothing matches, dir/name is returned, so a file about
    // to be created keeps the caller's spelling.
    if (fs::exists(exact, ec)) return exact;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (sameIgnoringCase(it->path().filename().string(), name)) return it->path();
    }
    return exact;
}

}  // namespace

std::optional<fs::path> DriveMap::map(std::string_view dosPath) const {
    // Needs a letter and a colon. The rest need not start with a separator, so "C:WAV" maps like
    // "C:\WAV", and "C:" alone gives the root.
    if (dosPath.size() < 2 || dosPath[1] != ':') return std::nullopt;
    const auto base = root(dosPath[0]);
    if (!base) return std::nullopt;
    fs::path result = *base;
    std::string part;
    auto take = [&]() -> bool {
        // Empty parts from doubled separators and "." are skipped. ".." ends the mapping with
        // nothing rather than climbing, so even "C:\a\..\b" is rejected.
        if (part.empty() || part == ".") return true;
        if (part == "..") return false;
        result = findEntry(result, part);
        part.clear();
        return true;
    };
    for (size_t i = 2; i < dosPath.size(); ++i) {
        const char ch = dosPath[i];
        if (ch == '\\' || ch == '/') {
            if (!take()) return std::nullopt;
            // take() leaves an empty or "." part in place, so it is cleared here before the next
            // name starts.
            part.clear();
        } else if (ch == '\0') {
            // A path with an embedded NUL is refused outright.
            return std::nullopt;
        } else {
            part += ch;
        }
    }
    // The last name has no separator after it. For "C:\WAV\File3.WAV", the backslash at index 2
    // takes an empty part, the next backslash takes "WAV", and "File3.WAV" is taken here.
    if (!take()) return std::nullopt;
    return result;
}

bool DriveMap::exists(std::string_view dosPath) const {
    const auto p = map(dosPath);
    std::error_code ec;
    // The error-code overload turns permission or lookup failures into false instead of throwing.
    return p && fs::exists(*p, ec);
}

FolderDriveMap::FolderDriveMap(fs::path c, std::optional<fs::path> d, std::optional<fs::path> e)
    : c_(std::move(c)), d_(std::move(d)), e_(std::move(e)) {}

std::optional<fs::path> FolderDriveMap::root(char drive) const {
    // toupper lets lower-case letters work; any letter other than C, D or E is an absent drive.
    switch (std::toupper(static_cast<unsigned char>(drive))) {
        case 'C':
            return c_;
        case 'D':
            return d_;
        case 'E':
            return e_;
        default:
            return std::nullopt;
    }
}

namespace {

std::string unescapeMountField(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Decodes the three-digit octal escapes the mounts file uses for spaces and similar
        // characters: "\040" becomes 0·64 + 4·8 + 0 = 32, a space. Any other backslash is copied
        // unchanged.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<fs::path> removableMounts(const fs::path& mountsFile) {
    std::vector<fs::path> found;
    std::ifstream in(mountsFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        // Only the first two fields, device and mount point, are used, and shorter lines are
        // skipped. A file that cannot be opened gives an empty list.
        if (!(fields >> device >> mountPoint)) continue;
        const std::string mp = unescapeMountField(mountPoint);
        // Matched after unescaping, so "/media/my\040stick" is kept as "/media/my stick".
        if (mp.rfind("/media/", 0) == 0 || mp.rfind("/run/media/", 0) == 0) found.emplace_back(mp);
    }
    return found;
}

std::unique_ptr<DriveMap> makeDriveMap(const std::string& drivesDir) {
    std::error_code ec;
    if (!drivesDir.empty()) {
        const fs::path base(drivesDir);
        // No error code here, so a failure to create C: throws. D: and E: are used only when they
        // already exist as folders.
        fs::create_directories(base / "C");
        auto optional = [&](const char* name) -> std::optional<fs::path> {
            if (fs::is_directory(base / name, ec)) return base / name;
            return std::nullopt;
        };
        return std::make_unique<FolderDriveMap>(base / "C", optional("D"), optional("E"));
    }
    fs::path data;
    // An empty variable counts as unset and falls through to HOME, then to the temporary folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = fs::path(xdg) / "kvestra";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = fs::path(home) / ".local" / "share" / "kvestra";
    } else {
        data = fs::temp_directory_path() / "kvestra";
    }
    fs::create_directories(data);
    const auto usb = removableMounts();
    std::optional<fs::path> d, e;
    // Removable mounts beyond the second get no drive letter.
    if (usb.size() > 0) d = usb[0];
    if (usb.size() > 1) e = usb[1];
    return std::make_unique<FolderDriveMap>(data, d, e);
}

}  // namespace kv
