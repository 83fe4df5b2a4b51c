#pragma once

// Takes over the messages that the ALSA library writes to standard error for every device it
// fails to open. SDL tries ALSA's devices at each tone while there is no sound device, which
// filled the terminal with several lines a key press; the program says once, in its own words,
// that it runs without sound. Does nothing where the program is built without ALSA. Call before
// the first device is opened (any thread; the library keeps one handler per process).
void SilenceAlsaMessages();
