// Faults the simulated receiver can put into its stream for reliability tests, each a switch.
#pragma once

#include <cstdint>
#include <string>

#include "sim/update_device.h"

namespace kv::sim {

struct Faults {
    int closeAfterFrames = 0;   // close the connection after this many frames (0: never)
    int stallAfterFrames = 0;   // stop streaming after this many frames ...
    int stallMs = 0;            // ... for this long (0: never)
    int garbageBytes = 0;       // bytes of garbage between frames ...
    int garbageEvery = 1;       // ... before every n-th frame
    int splitSize = 0;          // write each frame in pieces of this many bytes (0: whole)
    bool splitRandom = false;   // write each frame in pieces of random sizes
    int repeatNumberEvery = 0;  // every n frames, send the last report block again under its number
    int longReportEvery = 0;    // every n frames, a block whose last report runs past the block's length
    int skipNumbers = 0;        // frames lost on the air: leave out this many frame numbers ...
    int skipEvery = 0;          // ... after every n-th frame
    uint32_t firstTag = 0;      // each session numbers its frames from this tag (0xFFF0: a 16-bit wrap soon)
    UpdateFaults update;        // the update mode's faults

    bool any() const {
        return closeAfterFrames || stallMs || garbageBytes || splitSize || splitRandom || repeatNumberEvery ||
               longReportEvery || skipNumbers || firstTag || update.any();
    }
};

// One --fault argument:
//   close-after=N   stall=MS@N   garbage=BYTES[/EVERY]   split=SIZE|random
//   repeat-number[=EVERY]   long-report[=EVERY]   skip=N@EVERY   first-tag=T
//   update-silent[=N]   update-error=N   update-lose=N   update-busy=EVERY   update-burn=activate|partial
bool parseFault(const std::string& text, Faults& faults, std::string& error);
const char* faultUsage();

}  // namespace kv::sim
