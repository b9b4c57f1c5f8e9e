// Build step: synthesises the game's sounds once and stores them for every later launch.
#include <cstdio>

#include "content/sounds/SoundFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    return content::WriteSoundFile(content::MakeGameSounds(), argv[1]) ? 0 : 1;
}
