#pragma once
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/core/NotCopied.h"
#include "engine/math/Gradient.h"
#include "engine/render/Renderer.h"
#include "engine/render/StepAges.h"

namespace eng {

// A flat strip laid on the horizontal plane along the path its object took while `emitting`:
// a point is left every `minDistance`, each point widens and takes the colour of `color` as it
// ages, and it is gone after `lifetime`. A pause in emitting breaks the strip. Points keep the
// `widthScale` they were laid with, so a strip laid faster can be wider without the old part
// changing. The texture runs along the strip, one repeat every `uvLength` metres. It draws no
// random numbers.
class RibbonTrail : public Renderer {
    ENG_COMPONENT(RibbonTrail)
public:
    RibbonTrail() = default;
    // Copies the settings; the copy starts with no points.
    RibbonTrail(const RibbonTrail& o) = default;

    bool emitting = false;
    float lifetime = 1.5f;
    float minDistance = 0.5f;
    float startWidth = 0.5f, endWidth = 2.0f;  // across the strip, at a point's birth and death
    float widthScale = 1.0f;
    float uvLength = 4.0f;
    float lift = 0.0f;  // metres above the object the strip lies at
    Gradient color;     // over a point's life, 0..1
    int maxPoints = 256;

    struct Point {
        Vector3 position{0.0f};
        float age = 0.0f;
        float distance = 0.0f;  // along the strip from its start, for the texture
        float widthScale = 1.0f;
        bool startsSegment = true;  // not joined to the point before it
    };
    // The living points, oldest first.
    const std::vector<Point>& points() const;
    void Clear();
    // Width and colour of a point now.
    float WidthOf(const Point& p) const;
    Color ColorOf(const Point& p) const;

    // Ages the points and lays a new one where the object has got to (the engine calls it).
    void Advance(float seconds);
    // Appends the strip's triangles (positions, colours, uv) to `out`; how many indices it added.
    size_t AppendStrip(MeshData& out) const;

    Bounds bounds() const override;
    void LateUpdate() override;
    void OnDisable() override;

protected:
    MaterialPtr DefaultMaterial() const override;

private:
    // Takes the points that have gone out of the front of the list.
    void DropGone() const;
    void DropOldestIfFull(size_t cap);
    // While every step has the same length, a point keeps the step it was laid on instead of
    // an age that each step adds to; its age is written when someone reads the points.
    float AgeOf(size_t i) const { return run_.tabled ? run_.ages.At(run_.step - run_.born[i]) : run_.points[i].age; }
    void WriteAges() const;
    void LeaveTable();

    struct Run {
        // Points before `start` have gone; they leave in a batch, not one shift a frame.
        std::vector<Point> points;
        size_t start = 0;
        bool wasEmitting = false;
        bool tabled = false;
        StepAges ages;
        std::vector<uint32_t> born;  // beside `points` while tabled
        uint32_t step = 0;
    };
    mutable NotCopied<Run> run_;
};

}  // namespace eng
