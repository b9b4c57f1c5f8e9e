#pragma once
#include <string>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/math/Vector.h"

namespace content {

// The low-poly boat models, made by code. A model is centred on the boat's hull capsule (its
// centre sits one capsule radius above the water), bow towards +z, and is coloured from up to
// three colours: body, trim, detail.
struct SkinColors {
    eng::Vector4 body{1.0f};
    eng::Vector4 trim{1.0f};
    eng::Vector4 detail{1.0f};
};

// The kinds of model there are, by the name the skin data uses.
const std::vector<std::string>& SkinModelKinds();
bool IsSkinModelKind(const std::string& kind);

// The model of a kind (an unknown kind gives a plain hull).
eng::MeshPtr BuildSkinModel(const std::string& kind, const SkinColors& colors);

// The model broken into pieces, one per centre: each triangle goes to the centre nearest to
// it, and each piece is placed relative to its own centre. A piece may be empty.
std::vector<eng::MeshPtr> BreakSkinModel(const eng::MeshData& model, const std::vector<eng::Vector3>& centres);

}  // namespace content
