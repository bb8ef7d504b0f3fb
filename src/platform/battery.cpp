/*
 * Finds the first supply of type "Battery" among the power-supply folders, in sorted order, and
 * reads its present, status and capacity files as single lines. A file that cannot be read gives
 * an empty string, so each check falls back to the defaults of BatteryStatus.
 */
#include "platform/battery.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

SysfsBattery::SysfsBattery(fs::path classDir) : classDir_(std::move(classDir)) {}

BatteryStatus SysfsBattery::read() const {
    std::vector<fs::path> supplies;
    std::error_code ec;
    for (fs::directory_iterator it(classDir_, ec), end; !ec && it != end; it.increment(ec)) {
        supplies.push_back(it->path());
    }
    std::sort(supplies.begin(), supplies.end());
    for (const auto& dir : supplies) {
        if (firstLine(dir / "type") != "Battery") continue;
        // Only an explicit "0" skips the supply; a missing present file reads as empty, and the
        // battery counts as present.
        if (firstLine(dir / "present") == "0") continue;
        BatteryStatus s;
        s.present = true;
        s.charging = firstLine(dir / "status") == "Charging";
        const std::string capacity = firstLine(dir / "capacity");
        try {
            size_t used = 0;
            const int value = std::stoi(capacity, &used);
            // used must cover the whole text, so "85" gives 85, while "85%" and "101" keep 255.
            // Empty or out-of-range text throws and is caught below.
            if (used == capacity.size() && value >= 0 && value <= 100) s.percent = value;
        } catch (const std::exception&) {
            // no readable percentage: keep 255
        }
        return s;
    }
    return {};
}

}  // namespace kv
