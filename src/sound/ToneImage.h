#pragma once

#include <QByteArray>
#include <memory>

// One complete in-memory WAV file. Shared and immutable: the player keeps its own reference
// while it sounds, so rebuilding or emptying a slot never frees bytes that are playing.
using ToneImage = std::shared_ptr<const QByteArray>;
