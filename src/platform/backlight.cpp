/*
 * Drives a backlight folder in the sysfs style by turning a percentage into the raw number its
 * brightness file takes, and picks the folder: an explicit path, none, or the first device by
 * sorted name.
 */
#include "platform/backlight.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace kv {

namespace fs = std::filesystem;

SysfsBacklight::SysfsBacklight(fs::path dir) : dir_(std::move(dir)) {}

long SysfsBacklight::rawValue(int percent, long maxBrightness) {
    if (maxBrightness <= 0) return 0;
    const long p = std::clamp(percent, 0, 100);
    // Rounds to the nearest step and never goes below 1. With a maximum of 255, 50 % gives (12750
    // + 50) / 100 = 128, and 0 % gives 0, which the floor lifts to 1.
    return std::max(1L, (p * maxBrightness + 50) / 100);
}

bool SysfsBacklight::setPercent(int percent) {
    std::ifstream maxFile(dir_ / "max_brightness");
    long maxBrightness = 0;
    // The maximum is read on every call, so a missing or non-positive max_brightness fails before
    // brightness is opened.
    if (!(maxFile >> maxBrightness) || maxBrightness <= 0) return false;
    std::ofstream out(dir_ / "brightness", std::ios::out | std::ios::trunc);
    if (!out) return false;
    out << rawValue(percent, maxBrightness) << '\n';
    out.flush();
    return bool(out);
}

std::unique_ptr<Backlight> makeBacklight(const std::string& choice, const fs::path& classDir) {
    if (choice == "none") return std::make_unique<NullBacklight>();
    if (!choice.empty()) return std::make_unique<SysfsBacklight>(choice);
    std::vector<fs::path> devices;
    std::error_code ec;
    // A missing or unreadable class folder sets ec and ends the loop, which leaves NullBacklight
    // as the result.
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
        devices.push_back(it->path());
    }
    if (devices.empty()) return std::make_unique<NullBacklight>();
    // Sorting makes the pick independent of the order in which the folder is listed.
    std::sort(devices.begin(), devices.end());
    return std::make_unique<SysfsBacklight>(devices.front());
}

}  // namespace kv
