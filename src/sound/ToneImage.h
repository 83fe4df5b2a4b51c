#pragma once

#include <QByteArray>
#include <memory>

// One complete in-memory WAV file. Shared and immutable: the player keeps its own reference
// while it sounds, so rebuilding or emptying a slot never frees bytes that are playing.
using ToneImage = std::shared_ptr<const QByteArray>;

// The three process-wide slots: the side tone and the playback tones. Empty until the settings
// are first applied; written on the GUI thread only.
extern ToneImage KeyToneImage;
extern ToneImage DotToneImage;
extern ToneImage DashToneImage;

// Rebuilds the three slots from the parameter table (the last step of applying settings).
void RebuildToneImages();
