/*
 * Tears down libpulse objects in a fixed order: callbacks, connection, reference, pointer.
 */
#include "platform/pulse/PulseRelease.h"

#include <pulse/pulseaudio.h>

void ReleasePulseStream(pa_stream *&stream)
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    // A failed or terminated stream has no connection left to end, only a reference to drop.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    // A second release of the same pointer then returns at the top.
    stream = nullptr;
}

void ReleasePulseContext(pa_context *&context)
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}
