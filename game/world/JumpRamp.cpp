#include "game/world/JumpRamp.h"

#include <algorithm>

#include "game/boats/Pawn.h"

void JumpRamp::Use(Pawn* pawn) {
    if (!pawn) return;
    for (auto& p : pawnsUsed)
        if (p.get() == pawn) return;
    pawnsUsed.push_back(pawn);
}
