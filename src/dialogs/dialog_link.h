// How a dialog reaches the device: it appends records to the send queue and, when the queue refuses them,
// tells the user through the message box.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "link/command_queue.h"
#include "platform/hooks.h"

namespace kv {

// Both hooks are required by the program (its start-up check names an empty one); a test may fill only some.
struct DialogLink {
    // Appends one queue item under a limit policy (the program's send queue).
    Required<AppendResult(const std::vector<uint8_t>& record, LimitPolicy policy)> append;
    // Shows a text in the program's message box, modally.
    Required<void(const QString& text)> showMessage;

    std::vector<std::string> missing() const {
        return missingHooks("DialogLink", {KV_HOOK(append), KV_HOOK(showMessage)});
    }

    // Queues `record`; a refused append shows "No WiFi Connection!". True when the record was queued.
    bool send(const std::vector<uint8_t>& record, LimitPolicy policy) const {
        if (!append) return false;
        const AppendResult result = append(record, policy);
        if (result == AppendResult::Refused && showMessage) showMessage(TCommandQueue::kFullMessage);
        return result == AppendResult::Queued;
    }
};

}  // namespace kv
