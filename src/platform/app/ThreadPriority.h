#pragma once

// Asks for a higher scheduling priority for the calling thread, for threads whose lateness is
// heard (the sound feeder, the keyer): on a busy machine they then run as soon as they are due
// instead of sharing the processor with everything else. Where the system does not allow it the
// thread keeps the normal priority; nothing fails.
void RaiseCurrentThreadPriority();
