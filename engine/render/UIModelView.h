#pragma once
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/Graphic.h"

namespace eng {

// A live 3D view inside the interface: the mesh renderers below this element are drawn by a
// small camera of its own, in the element's rectangle, at the element's place in the
// interface's order (what is drawn later covers it, masks clip it), with the depth cleared
// there first. Costs nothing where no frame is drawn.
//
// The models are placed in the view's own units (this element's local space, with its scale
// taken out): the origin, shown in the middle of the rectangle, is the element's pivot, y is up,
// and `viewSize` units span the shorter side of the rectangle at the origin. They turn about y at
// `spinSpeed` (real time), lit by a light of the view's own. World cameras should leave these
// renderers out (put them on the interface layer and keep it out of the cameras' masks).
// Fading is the models' materials' business ("_Visibility"); a view whose canvas groups are
// fully transparent is not drawn at all.
class UIModelView : public Graphic {
    ENG_COMPONENT(UIModelView)
public:
    float viewSize = 3.0f;
    float fieldOfView = 25.0f;  // degrees
    float pitch = 18.0f;        // how far the camera looks down at the model, degrees
    float yaw = 150.0f;         // the model's turn at time 0, degrees
    float spinSpeed = 24.0f;    // degrees a second
    // Towards the light, in the view's camera space (x right, y up, z away from the viewer).
    Vector3 lightDirection{-0.45f, 0.75f, -0.5f};
    Color lightColor{1.0f, 0.97f, 0.92f, 1.0f};
    Color ambientColor{0.42f, 0.45f, 0.52f, 1.0f};

    UIModelView() { raycastTarget = false; }
    UIModelView(const UIModelView& o) = default;

    bool drawsIn3D() const override { return true; }
    void BuildMesh(UIMesh&) override {}

    // The camera for a rectangle of that aspect (width / height) at `time` seconds: world to
    // camera, projection, and the model's own turn (applied before the view's transform).
    struct Camera3D {
        Matrix4x4 view{1.0f}, projection{1.0f}, turn{1.0f};
        Vector3 position{0.0f}, forward{0.0f, 0.0f, 1.0f}, lightDirection{0.0f, 1.0f, 0.0f};
    };
    Camera3D CameraFor(float aspect, double time) const;
};

}  // namespace eng
