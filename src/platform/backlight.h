// Screen brightness: the device reports a brightness in percent and the program passes it to the
// display's backlight.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace kv {

class Backlight {
  public:
    virtual ~Backlight() = default;
    // Sets the brightness, 0..100 percent (values outside are clamped). Returns false when the device
    // refused or is absent; callers ignore failures.
    virtual bool setPercent(int percent) = 0;
};

// No backlight to drive (--backlight none, or none found).
class NullBacklight : public Backlight {
  public:
    bool setPercent(int) override { return false; }
};

// A backlight device folder in the style of /sys/class/backlight/X: writes `brightness` scaled by
// `max_brightness`. 0 % gives the lowest step that still lights (1), so the touch screen never goes dark.
class SysfsBacklight : public Backlight {
  public:
    explicit SysfsBacklight(std::filesystem::path dir);
    bool setPercent(int percent) override;
    // The raw value written for `percent` with the given maximum.
    static long rawValue(int percent, long maxBrightness);

  private:
    std::filesystem::path dir_;
};

// "none" -> NullBacklight; a path -> SysfsBacklight on it; empty -> the first device (in name order) under
// `classDir`, or NullBacklight when there is none.
std::unique_ptr<Backlight> makeBacklight(const std::string& choice,
                                         const std::filesystem::path& classDir = "/sys/class/backlight");

}  // namespace kv
