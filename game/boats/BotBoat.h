#pragma once
#include <deque>

#include "game/boats/Pawn.h"

// A computer-driven racer. Its driving comes with the bots; the statics are set up by the
// game logic already.
class BotBoat : public Pawn {
    ENG_COMPONENT(BotBoat)
public:
    // Skin indices recently given to bots; -1 marks an empty entry.
    static inline std::deque<int> usedSkins;
    static inline int difficultyLevel = 0;
    bool isLeader = false;
};
