/*
 * Installs an ALSA error handler that discards each message, or does nothing without ALSA.
 */
#include "platform/app/AlsaMessages.h"

#if KEYWREN_HAVE_ALSA
#include <alsa/asoundlib.h>

namespace {
void ignore(const char *, int, const char *, int, const char *, ...) {}
} // namespace

void SilenceAlsaMessages()
{
    snd_lib_error_set_handler(&ignore);
}
#else
void SilenceAlsaMessages() {}
#endif
