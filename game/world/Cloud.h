#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MeshData.h"

namespace eng {
class MeshFilter;
}

// A cloud above the course; shown and killed by the generator.
class Cloud : public eng::Component {
    ENG_COMPONENT(Cloud)
public:
    eng::Ref<eng::MeshFilter> filter;
    std::vector<eng::MeshPtr> randomMeshes;
    bool shown = false;
    bool killed = false;
    eng::MeshPtr chosenMesh;  // the mesh picked at creation (also without a filter)

    void Awake() override;
};
