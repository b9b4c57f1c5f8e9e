#pragma once
// Every sound of the game, synthesised at start (no sound files ship with the game).
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace content {

using ClipList = std::vector<eng::AudioClipPtr>;

// The game's sounds, 44.1 kHz 16-bit mono. Loops join seamlessly end to start; one-shots
// start and end at zero. Lists ordered by strength follow the order their players index them.
struct GameSounds {
    // Loops
    eng::AudioClipPtr engineHum;  // boat engine; pitch 1 is cruising speed
    eng::AudioClipPtr water;      // hull on water
    eng::AudioClipPtr wind;       // flying (the mid-air sound)

    // Race
    ClipList flipping;  // one per completed flip, rising: index = flip count (last one repeats)
    eng::AudioClipPtr jumpRamp;
    ClipList boostStart;       // boosted landing, index 0 ... 2 = one, two, three or more flips; 4 clips
                               // so that the landing's level (clip count - 1 at most) reaches 3
    ClipList impactPawn;       // boat against boat, wood-like, hardest first
    ClipList impactOtherPawn;  // boat against anything else, metal-like, hardest first
    ClipList crashing;         // variants, any one
    ClipList splashSmall;      // variants, any one
    ClipList splashBig;        // variants, any one
    eng::AudioClipPtr whoosh;  // something thrown through the air
    eng::AudioClipPtr coinCollect;

    // Celebration
    eng::AudioClipPtr perfectSound;  // fanfare
    eng::AudioClipPtr getCrown;
    eng::AudioClipPtr loseCrown;
    eng::AudioClipPtr confettiBurst;
    eng::AudioClipPtr coinExplosion;
    eng::AudioClipPtr coinCount;  // one flying coin arriving

    // Interface
    eng::AudioClipPtr click;
    eng::AudioClipPtr popup;
    eng::AudioClipPtr shopClick;
    eng::AudioClipPtr shopBuySkin;
    eng::AudioClipPtr upgrade;

    // Every clip once, in the order above.
    ClipList All() const;
    ClipList Loops() const { return {engineHum, water, wind}; }
    // By clip name (e.g. "coinCollect", "flipping2"); null when there is none.
    eng::AudioClipPtr Find(std::string_view name) const;
};

// Synthesises the whole set (about 0.1 s of work). Same bytes on every call.
GameSounds MakeGameSounds();
// The set made once per process: the scene is rebuilt after every race, the sounds need not
// be (and their device buffers stay uploaded). Read from the build's sound file when there is
// one (synthesising takes most of a headless launch), else synthesised.
const GameSounds& SharedGameSounds();

}  // namespace content
