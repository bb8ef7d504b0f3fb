/*
 * Finds the first unused recording file name on drive C:, trying File0 upward in order, and builds
 * the text the file field shows.
 */
#include "app/next_record_file.h"

#include "platform/drives.h"

namespace kv {

NextRecordFile findNextRecordFile(const DriveMap& drives) {
    NextRecordFile r;
    int n = 0;
    for (; n < kRecordFileCount; ++n) {
        r.dosName = QStringLiteral("C:\\WAV\\File") + QString::number(n) + QStringLiteral(".WAV");
        // The first gap ends the search: with File0 and File1 present, File2 is offered even if
        // File3 exists.
        if (!drives.exists(r.dosName.toStdString())) break;
    }
    r.index = n;
    r.displayText = n >= kRecordFileCount ? QStringLiteral("No space for new File!")
                                          : QStringLiteral("Next File: File") + QString::number(n);
    return r;
}

}  // namespace kv
