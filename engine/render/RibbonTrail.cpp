/*
 * Lays points behind a moving object and turns them into a flat triangle strip. Advance works in a
 * fixed order: age the points, retire the expired ones, then lay a new one if the object has moved
 * far enough. Points from run_.start on are living; those before it wait to be erased together.
 * Ages are either stored in the points or, while steps are equally long, looked up from step
 * counts, so code that reads p.age must call WriteAges first.
 */
#include "engine/render/RibbonTrail.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace eng {

// With the default widths 0.5 and 2.0 and a lifetime of 1.5, a point aged 0.75 has t = 0.5 and is
// 1.25 wide, times its own widthScale. A lifetime of zero or less gives the end width.
float RibbonTrail::WidthOf(const Point& p) const {
    float t = lifetime > 0.0f ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
    return std::max((startWidth + (endWidth - startWidth) * t) * p.widthScale, 0.0f);
}

Color RibbonTrail::ColorOf(const Point& p) const {
    float t = lifetime > 0.0f ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
    return color.Evaluate(t);
}

void RibbonTrail::LateUpdate() { Advance(Time::deltaTime()); }

void RibbonTrail::OnDisable() {
    Clear();
    run_.wasEmitting = false;
}

void RibbonTrail::Clear() {
    run_.points.clear();
    run_.born.clear();
    run_.start = 0;
}

void RibbonTrail::DropGone() const {
    const auto gone = static_cast<std::ptrdiff_t>(run_.start);
    run_.points.erase(run_.points.begin(), run_.points.begin() + gone);
    // `born` runs parallel to `points` only while tabled, so both must lose the same front
    // entries.
    if (run_.tabled) run_.born.erase(run_.born.begin(), run_.born.begin() + gone);
    run_.start = 0;
}

void RibbonTrail::WriteAges() const {
    if (!run_.tabled) return;
    for (size_t i = run_.start; i < run_.points.size(); ++i) run_.points[i].age = AgeOf(i);
}

// The ages must be written while `born` still exists; from then on Advance adds to them directly.
void RibbonTrail::LeaveTable() {
    if (!run_.tabled) return;
    WriteAges();
    run_.tabled = false;
    run_.born.clear();
}

const std::vector<RibbonTrail::Point>& RibbonTrail::points() const {
    if (run_.start > 0) DropGone();
    WriteAges();
    return run_.points;
}

void RibbonTrail::DropOldestIfFull(size_t cap) {
    auto& pts = run_.points;
    if (pts.size() - run_.start < cap) return;
    // Only the index moves here; the storage is reclaimed later by DropGone.
    ++run_.start;
    // The new oldest point has nothing before it to join (cap is at least 2: one is left).
    pts[run_.start].startsSegment = true;
}

void RibbonTrail::Advance(float seconds) {
    auto& pts = run_.points;
    size_t& start = run_.start;
    if (std::isfinite(seconds) && seconds > 0.0f) {
        // Table ages hold for one step length only. The second test leaves the table before the
        // oldest point's step count, about to grow by one, would reach kMaxSteps.
        if (run_.tabled && (seconds != run_.ages.dt() ||
                            (start < pts.size() && run_.step - run_.born[start] >= StepAges::kMaxSteps - 1)))
            LeaveTable();
        if (start == pts.size()) {
            // Nothing left: a run of steps of this length can start.
            Clear();
            if (run_.ages.dt() != seconds) run_.ages.Reset(seconds);
            run_.tabled = true;
            run_.step = 0;
        } else if (run_.tabled) {
            ++run_.step;
        } else {
            for (size_t i = start; i < pts.size(); ++i) pts[i].age += seconds;
        }
    }
    // The oldest points are at the front.
    while (start < pts.size() && !(AgeOf(start) < lifetime)) ++start;
    // With 10 stored points, 4 gone ones stay (4 < 6), and a fifth triggers the erase (5 >= 5).
    if (start == pts.size()) Clear();
    else if (start >= pts.size() - start) DropGone();  // each gone point costs at most one move of a living one
    // AppendStrip reads the point before any that does not start a segment, so the first living
    // point must start one.
    if (start < pts.size()) pts[start].startsSegment = true;
    const size_t cap = static_cast<size_t>(std::max(maxPoints, 2));

    // The previous step's state decides whether to join. It is updated before the early returns so
    // that a pause is noticed and the next point starts a new segment.
    bool joined = run_.wasEmitting;
    run_.wasEmitting = emitting;
    if (!emitting || !gameObject()) return;
    Vector3 here = transform()->position() + Vector3(0.0f, lift, 0.0f);
    if (joined && start < pts.size()) {
        const Point& last = pts.back();
        float d = glm::length(here - last.position);
        // The floor of 0.01 keeps an object at rest from laying a point each step when minDistance
        // is 0.
        if (!(d >= std::max(minDistance, 0.01f))) return;  // also refuses a position gone NaN
        Point next{here, 0.0f, last.distance + d, widthScale, false};
        DropOldestIfFull(cap);
        pts.push_back(next);
        if (run_.tabled) run_.born.push_back(run_.step);
        return;
    }
    // There is no earlier point to measure from here, so the position is checked by itself.
    if (!std::isfinite(here.x) || !std::isfinite(here.y) || !std::isfinite(here.z)) return;
    DropOldestIfFull(cap);
    pts.push_back({here, 0.0f, 0.0f, widthScale, true});
    if (run_.tabled) run_.born.push_back(run_.step);
}

size_t RibbonTrail::AppendStrip(MeshData& out) const {
    WriteAges();
    const auto& pts = run_.points;
    size_t before = out.indices.size();
    const float repeat = std::max(uvLength, 0.01f);
    for (size_t i = run_.start; i < pts.size(); ++i) {
        const Point& p = pts[i];
        bool joinsNext = i + 1 < pts.size() && !pts[i + 1].startsSegment;
        if (p.startsSegment && !joinsNext) continue;  // a lone point draws nothing
        // Across the path, in the horizontal plane, from the points on either side.
        Vector3 from = p.startsSegment ? p.position : pts[i - 1].position;
        Vector3 to = joinsNext ? pts[i + 1].position : p.position;
        Vector3 dir(to.x - from.x, 0.0f, to.z - from.z);
        // The horizontal direction turned by a right angle: a path along +x gives across = (0, 0,
        // -1).
        Vector3 across = Normalized(Vector3(dir.z, 0.0f, -dir.x));
        // Neighbours at the same spot or straight above each other give no horizontal direction;
        // the x axis stands in so the strip keeps its width.
        if (glm::dot(across, across) == 0.0f) across = Vector3(1.0f, 0.0f, 0.0f);
        Vector3 half = across * (WidthOf(p) * 0.5f);
        Color c = ColorOf(p);
        Vector4 col(c.r, c.g, c.b, c.a);
        uint32_t base = static_cast<uint32_t>(out.positions.size());
        out.positions.push_back(p.position - half);
        out.positions.push_back(p.position + half);
        out.colors.push_back(col);
        out.colors.push_back(col);
        float v = p.distance / repeat;
        out.uv.push_back({0.0f, v});
        out.uv.push_back({1.0f, v});
        // base + 2 and base + 3 are the next point's vertices, not appended yet. They will be,
        // since a point that is joined to this one is not skipped above.
        if (joinsNext) out.indices.insert(out.indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
    }
    return out.indices.size() - before;
}

Bounds RibbonTrail::bounds() const {
    Bounds b;
    const auto& pts = points();
    if (pts.empty()) {
        b.center = gameObject() ? transform()->position() : Vector3(0.0f);
        return b;
    }
    Vector3 lo = pts.front().position, hi = lo;
    float widest = 0.0f;
    for (const Point& p : pts) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        widest = std::max(widest, WidthOf(p));
    }
    // Half the widest width covers the strip whichever way it runs; the small y value gives a flat
    // strip some height.
    Vector3 pad(widest * 0.5f, 0.01f, widest * 0.5f);
    b.SetMinMax(lo - pad, hi + pad);
    return b;
}

MaterialPtr RibbonTrail::DefaultMaterial() const {
    static MaterialPtr m = [] {
        MaterialPtr mat = Material::Create("Particles", "Default-Ribbon");
        mat->SetMainTexture(SoftDiscTexture());
        return mat;
    }();
    return m;
}

}  // namespace eng
