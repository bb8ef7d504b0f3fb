// Raising a thread's priority where the system allows it. Refusals are ignored; real-time scheduling is
// never used.
#pragma once

namespace kv {

// Lowers the calling thread's nice value by `steps` (a higher priority). Returns whether the system agreed.
bool raiseCurrentThreadPriority(int steps);
// Raises the calling thread's nice value by `steps` (a lower priority: background work that must never
// take the processor from the UI thread). Always allowed.
bool lowerCurrentThreadPriority(int steps);

}  // namespace kv
