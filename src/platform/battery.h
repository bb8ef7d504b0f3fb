// Battery status of the touch computer, for the battery gauge of the main screen.
#pragma once

#include <filesystem>

namespace kv {

struct BatteryStatus {
    bool present = false;  // false: the computer has no battery ("n/a")
    bool charging = false;
    int percent = 255;  // 255 when the battery gives no percentage
};

class Battery {
  public:
    virtual ~Battery() = default;
    virtual BatteryStatus read() const = 0;
};

// Reads the first supply of type "Battery" in a folder laid out like /sys/class/power_supply.
class SysfsBattery : public Battery {
  public:
    explicit SysfsBattery(std::filesystem::path classDir = "/sys/class/power_supply");
    BatteryStatus read() const override;

  private:
    std::filesystem::path classDir_;
};

}  // namespace kv
