#pragma once
// The synthesised sound set stored as one file, so a launch reads the samples instead of making
// them again. The build writes the file next to the binaries; without it the game synthesises.
#include <optional>
#include <string>

#include "content/sounds/SoundBank.h"

namespace content {

// Writes every clip of `sounds`; false (and one log line) when the file cannot be written.
bool WriteSoundFile(const GameSounds& sounds, const std::string& path);
// The set read back; nothing when the file is missing, damaged or of another layout.
std::optional<GameSounds> ReadSoundFile(const std::string& path);

}  // namespace content
