// Raising a thread's priority where the system allows it. Refusals are ignored; real-time scheduling is
// never used.
#pragma once

namespace kv {

// Lowers the calling thread's nice value by `steps` (a higher priority). Returns whether the system agreed.
bool raiseCurrentThreadPriority(int steps);

}  // namespace kv
