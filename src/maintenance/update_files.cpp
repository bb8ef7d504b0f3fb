/*
 * Finds update files on the D: and E: drives and installs a new interface program and its start
 * script in the program folder. acceptableName and findUpdateFile match names by prefix and
 * extension, ignoring case, and allow only a small set of characters. installInterface writes both
 * files through TempFile, a temporary file in the target folder that is flushed, size-checked and
 * given its mode before it is renamed. The destructor unlinks it when no rename happened. placeIn
 * reuses an existing file whose name differs only in case.
 */
#include "maintenance/update_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/drives.h"

namespace kv::update {

namespace fs = std::filesystem;

namespace {

// Lengths must match first. Each byte is folded through tolower, cast to unsigned char because
// negative values other than EOF are undefined for it.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool safeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '.' || c == '_' || c == '-';
}

void say(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Closes the descriptor when it goes; removes the temporary file unless it was renamed into place.
class TempFile {
  public:
    explicit TempFile(const fs::path& folder, const std::string& name) {
        // mkstemp replaces the six X's in place, so path_ must be a writable buffer. The leading
        // dot hides the file, and keeping it in the target folder keeps the later rename inside
        // that folder.
        path_ = (folder / ("." + name + ".XXXXXX")).string();
        fd_ = ::mkstemp(path_.data());
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_ && !path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool write(const char* p, size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            // EINTR retries the write. A zero-byte write counts as a failure, so the loop cannot
            // spin.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= size_t(w);
        }
        return true;
    }
    // Flushed to the disk and holding exactly `size` bytes.
    bool finish(uint64_t size, mode_t mode) {
        struct stat st {};
        // fstat after fsync checks what was written. For example, an expected size of 1000 with
        // st_size 998 fails.
        if (::fsync(fd_) != 0 || ::fstat(fd_, &st) != 0 || uint64_t(st.st_size) != size) return false;
        if (::fchmod(fd_, mode) != 0) return false;
        // fd_ is cleared before close, so the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool renameTo(const fs::path& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        kept_ = true;
        return true;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool kept_ = false;
};

// The file `name` in `folder`: an existing one whose name differs only in letter case is replaced where it
// is, so the folder never holds two of them.
fs::path placeIn(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // An exact match wins without listing the folder. An unreadable folder gives an empty
    // iteration and falls through to folder/name.
    if (fs::exists(folder / name, ec)) return folder / name;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (equalNoCase(entry.path().filename().string(), name)) return entry.path();
    }
    return folder / name;
}

}  // namespace

const char* extension(UpdateTarget target) {
    switch (target) {
        case UpdateTarget::UserInterface:
            return ".EXE";
        case UpdateTarget::Firmware:
            return ".RPD";
        case UpdateTarget::Driver:
            return ".BIN";
    }
    // Reached only for a value outside the three enumerators. With an empty extension,
    // acceptableName checks only the prefix.
    return "";
}

bool acceptableName(UpdateTarget target, std::string_view name) {
    const std::string_view prefix(kNamePrefix);
    const std::string_view ext(extension(target));
    // Example: for Firmware, "ZELKO" plus ".RPD" needs at least 9 characters, so "ZELKO.RPD"
    // passes here and "ZELKO.RP" fails.
    if (name.size() < prefix.size() + ext.size()) return false;
    if (!equalNoCase(name.substr(0, prefix.size()), prefix)) return false;
    if (!equalNoCase(name.substr(name.size() - ext.size()), ext)) return false;
    return std::all_of(name.begin(), name.end(), safeCharacter);
}

std::optional<FoundFile> findUpdateFile(const DriveMap& drives, UpdateTarget target) {
    // D: is searched before E:. The first drive with any match wins, even if E: holds a name that
    // sorts earlier.
    for (const char drive : {'D', 'E'}) {
        const auto root = drives.root(drive);
        if (!root) continue;
        std::error_code ec;
        std::vector<fs::path> matches;
        // When ec is set the range is empty, so an unreadable root is skipped like a missing one.
        for (const auto& entry : fs::directory_iterator(*root, ec)) {
            std::error_code typeError;
            if (!entry.is_regular_file(typeError)) continue;
            if (acceptableName(target, entry.path().filename().string())) matches.push_back(entry.path());
        }
        if (matches.empty()) continue;
        // Paths in one folder sort by their filename bytes. For example, ZELKO1.BIN comes before
        // ZELKO2.BIN, and upper-case letters come before lower-case ones.
        std::sort(matches.begin(), matches.end());
        return FoundFile{matches.front().filename().string(), matches.front(), drive};
    }
    return std::nullopt;
}

std::string startScript(const std::string& name) { return std::string(kStartPrefix) + name + "\r\nexit\r\n"; }

bool installInterface(const DriveMap& drives, const fs::path& source, const std::string& name,
                      std::string* error) {
    if (!acceptableName(UpdateTarget::UserInterface, name)) {
        say(error, "not an interface file name: " + name);
        return false;
    }
    const auto folder = drives.map(kProgramFolder);
    if (!folder) {
        say(error, "no drive C:");
        return false;
    }
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (!fs::is_directory(*folder, ec)) {
        say(error, "cannot create " + folder->string());
        return false;
    }

    // The program: copied whole to a temporary file, then renamed over the old one.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        say(error, "cannot read " + source.string() + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    const bool statOk = ::fstat(in, &st) == 0;
    TempFile program(*folder, name);
    bool copied = statOk && program.ok();
    uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    while (copied) {
        const ssize_t r = ::read(in, buffer.data(), buffer.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) copied = false;
        if (r <= 0) break;
        copied = program.write(buffer.data(), size_t(r));
        total += uint64_t(r);
    }
    ::close(in);
    // A drive pulled during the copy shows as a short read: the copy must hold the whole source.
    if (!copied || total != uint64_t(st.st_size) || !program.finish(total, 0755)) {
        say(error, "cannot copy " + source.string() + " to " + folder->string());
        return false;
    }

    // The start script, the same way.
    const std::string script = startScript(name);
    TempFile scriptFile(*folder, "Start.bat");
    if (!scriptFile.ok() || !scriptFile.write(script.data(), script.size()) ||
        !scriptFile.finish(script.size(), 0644)) {
        say(error, "cannot write the start script in " + folder->string());
        return false;
    }
    // Renames the program first, then the script. The || stops at the first failure, and errno
    // still holds that rename's error for the message.
    if (!program.renameTo(placeIn(*folder, name)) || !scriptFile.renameTo(placeIn(*folder, "Start.bat"))) {
        say(error, std::string("cannot put the new files in place: ") + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace kv::update
