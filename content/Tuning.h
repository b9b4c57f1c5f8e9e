#pragma once
#include <map>
#include <string>
#include <vector>

namespace content {

// The designer-tuned numbers of the race core (content/data/tuning.json).
struct Tuning {
    std::vector<float> placeBonuses{120, 80, 55, 35, 20};
    std::vector<float> perfectBoostValues{0, 0.22f, 0.28f, 0.34f, 0.4f};
    int racerCount = 4;
    int lastSpawnFormFinish = 3;
    std::map<std::string, int> layers{{"Track", 8},     {"FinishedPlayer", 9}, {"Boat", 10},
                                      {"Obstacle", 11}, {"Ground", 12},        {"Debris", 13}};
    int waterLayer = 1 << 4;
    int groundLayers = (1 << 4) | (1 << 12) | (1 << 8);
    int solidLayers = (1 << 4) | (1 << 12) | (1 << 8);
};

// Loads and checks the tuning file; every fault is one log line and keeps the built-in value.
Tuning LoadTuning(const std::string& fileName = "tuning.json");

// Layer number of a named layer (built-in or from the tuning file), -1 when unknown.
int LayerOf(const Tuning& t, const std::string& name);

// Names the tuning file's layers in the engine's layer table.
void ApplyLayerNames(const Tuning& t);

}  // namespace content
