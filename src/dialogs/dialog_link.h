// How a dialog reaches the device: it appends records to the send queue and, when the queue refuses them,
// tells the user through the message box.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/command_queue.h"

namespace kv {

struct DialogLink {
    // Appends one queue item under a limit policy (the program's send queue).
    std::function<AppendResult(const std::vector<uint8_t>& record, LimitPolicy policy)> append;
    // Shows a text in the program's message box, modally.
    std::function<void(const QString& text)> showMessage;

    // Queues `record`; a refused append shows "No WiFi Connection!". True when the record was queued.
    bool send(const std::vector<uint8_t>& record, LimitPolicy policy) const {
        if (!append) return false;
        const AppendResult result = append(record, policy);
        if (result == AppendResult::Refused && showMessage) showMessage(TCommandQueue::kFullMessage);
        return result == AppendResult::Queued;
    }
};

}  // namespace kv
