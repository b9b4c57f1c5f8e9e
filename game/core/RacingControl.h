#pragma once
#include "engine/core/GameObject.h"

// The field of computer-driven racers of one race: how many there are, how many have been
// put on the water, and the operation that spawns one.
class RacingControl : public eng::Component {
    ENG_COMPONENT(RacingControl)
public:
    int racerCount = 4;
    int lastSpawnFormFinish = 3;
    eng::Ref<eng::Transform> racerParent;
    int racersSpawned = 0;

    void Awake() override;
    void Start() override;

    // Puts a bot on the water near `spawnPosition` (a world position) while racers are still due.
    void GenerateRacer(const eng::Vector3& spawnPosition);
};
