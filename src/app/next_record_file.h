// The next free recording file on drive C: ("C:\WAV\File" + n + ".WAV", n 0..199).
#pragma once

#include <QString>

namespace kv {

class DriveMap;

inline constexpr int kRecordFileCount = 200;

struct NextRecordFile {
    int index = 0;        // first n without a file; kRecordFileCount when all exist
    QString dosName;      // "C:\WAV\File<n>.WAV" (File199 when all exist)
    QString displayText;  // what E_File shows
};

// Stops at the first gap. A drive C: that is missing counts as empty.
NextRecordFile findNextRecordFile(const DriveMap& drives);

}  // namespace kv
