#pragma once

struct pa_context;
struct pa_stream;

// Lets go of a stream or a context of the sound server and nulls the pointer: its callbacks
// are cleared first, so nothing calls back into an owner that is dropping it; a stream still
// connected (or connecting) is disconnected. Null pointers are left alone.
void ReleasePulseStream(pa_stream *&stream);
void ReleasePulseContext(pa_context *&context);
