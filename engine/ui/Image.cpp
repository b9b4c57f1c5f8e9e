/*
 * Turns a sprite or a plain colour into quads or a triangle fan inside the element's rectangle.
 * BuildMesh takes the sprite in use, may shrink the rectangle to the sprite's aspect, and hands
 * both to the builder for the image type. Positions are y up and texture coordinates y down, so
 * the bottom of the rectangle pairs with the largest v throughout.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace eng {

TexturePtr Image::mainTexture() const {
    SpritePtr s = activeSprite();
    return s ? s->texture : nullptr;
}

Vector2 Image::nativeSize() const {
    SpritePtr s = activeSprite();
    if (!s || !s->texture) return Vector2(0.0f);
    float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100.0f;
    // uvRect.z and w are the fractions of the texture the sprite covers: half of a 256 pixel wide
    // texture at 200 pixels per unit is 128 * 0.5 = 64 canvas units.
    return Vector2(s->texture->width * s->uvRect.z, s->texture->height * s->uvRect.w) * (100.0f / ppu);
}

void Image::SetNativeSize() {
    if (RectTransform* rt = rectTransform()) {
        Vector2 n = nativeSize();
        if (n.x > 0 && n.y > 0) {
            rt->SetAnchors(rt->anchorMin(), rt->anchorMin());
            rt->SetSizeDelta(n);
        }
    }
}

namespace {

// Gives the largest rectangle of the sprite's aspect that fits in r, centred: a square sprite in
// 200 x 100 gives 100 x 100, moved right by 50. Without a usable sprite or area r comes back
// unchanged, which also keeps the divisions away from zero.
Rect FitAspect(const Rect& r, const Sprite* s) {
    if (!s || !s->texture || r.width <= 0 || r.height <= 0) return r;
    float sw = s->texture->width * s->uvRect.z, sh = s->texture->height * s->uvRect.w;
    if (sw <= 0 || sh <= 0) return r;
    float aspect = sw / sh;
    Rect out = r;
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

void UvBounds(const Sprite* s, Vector2& uvMin, Vector2& uvMax) {
    if (!s) {
        uvMin = Vector2(0.0f);
        uvMax = Vector2(1.0f);
        return;
    }
    uvMin = Vector2(s->uvRect.x, s->uvRect.y);
    uvMax = uvMin + Vector2(s->uvRect.z, s->uvRect.w);
}

}  // namespace

void Image::BuildMesh(UIMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    SpritePtr s = activeSprite();
    switch (type) {
        case Type::Sliced:
            // BuildSliced reads the texture's size, so it needs a texture; with no border there is
            // nothing to slice and one quad is enough.
            if (s && s->texture && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0))
                BuildSliced(mesh, r, *s);
            else BuildSimple(mesh, r, s.get());
            break;
        case Type::Filled: BuildFilled(mesh, preserveAspect ? FitAspect(r, s.get()) : r, s.get()); break;
        case Type::Simple: BuildSimple(mesh, preserveAspect ? FitAspect(r, s.get()) : r, s.get()); break;
    }
}

void Image::BuildSimple(UIMesh& mesh, const Rect& r, const Sprite* s) {
    Vector2 uvMin, uvMax;
    UvBounds(s, uvMin, uvMax);
    mesh.AddQuad(r.min(), r.max(), uvMin, uvMax, color);
}

void Image::BuildSliced(UIMesh& mesh, const Rect& r, const Sprite& s) {
    Vector2 uvMin, uvMax;
    UvBounds(&s, uvMin, uvMax);
    float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
    float mult = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
    // Canvas units per border pixel: 200 pixels per unit and a multiplier of 2 give 0.25, so a 20
    // pixel border is 5 units wide.
    float k = 100.0f / ppu / mult;
    // border: left, bottom, right, top (texture pixels)
    float L = s.border.x * k, B = s.border.y * k, R = s.border.z * k, T = s.border.w * k;
    // Opposite borders too big for the rectangle shrink by one factor, keeping their ratio: 30 and
    // 10 in a width of 20 become 15 and 5. Their texture coordinates stay as they are, so the
    // corners are squeezed, not cropped.
    if (L + R > r.width && L + R > 0) {
        float f = r.width / (L + R);
        L *= f;
        R *= f;
    }
    if (B + T > r.height && B + T > 0) {
        float f = r.height / (B + T);
        B *= f;
        T *= f;
    }
    float tw = static_cast<float>(s.texture->width), th = static_cast<float>(s.texture->height);
    float xs[4] = {r.xMin(), r.xMin() + L, r.xMax() - R, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + B, r.yMax() - T, r.yMax()};
    float us[4] = {uvMin.x, uvMin.x + s.border.x / tw, uvMax.x - s.border.z / tw, uvMax.x};
    // uv rows are y down: the bottom of the rectangle is the largest v.
    float vs[4] = {uvMax.y, uvMax.y - s.border.y / th, uvMin.y + s.border.w / th, uvMin.y};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            if (ix == 1 && iy == 1 && !fillCenter) continue;
            if (xs[ix + 1] - xs[ix] <= 0 || ys[iy + 1] - ys[iy] <= 0) continue;
            const Vector2 pos[4] = {
                {xs[ix], ys[iy]}, {xs[ix], ys[iy + 1]}, {xs[ix + 1], ys[iy + 1]}, {xs[ix + 1], ys[iy]}};
            const Vector2 uv[4] = {
                {us[ix], vs[iy]}, {us[ix], vs[iy + 1]}, {us[ix + 1], vs[iy + 1]}, {us[ix + 1], vs[iy]}};
            mesh.AddQuad(pos, uv, color);
        }
}

void Image::BuildFilled(UIMesh& mesh, const Rect& r, const Sprite* s) {
    // std::clamp would let NaN through, so an amount that is not finite counts as empty.
    float amount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
    if (amount <= 0.0f) return;
    Vector2 uvMin, uvMax;
    UvBounds(s, uvMin, uvMax);
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Vector2 pMin = r.min(), pMax = r.max();
        Vector2 tMin = uvMin, tMax = uvMax;
        if (fillMethod == FillMethod::Horizontal) {
            // Position and texture range are cut by the same fraction, so the sprite is uncovered
            // rather than squeezed: 0.25 of a 200 wide rectangle draws 50 units with a quarter of
            // the sprite.
            float w = r.width * amount, du = (uvMax.x - uvMin.x) * amount;
            if (fillOrigin == 1) {
                pMin.x = pMax.x - w;
                tMin.x = tMax.x - du;
            } else {
                pMax.x = pMin.x + w;
                tMax.x = tMin.x + du;
            }
        } else {
            float h = r.height * amount, dv = (uvMax.y - uvMin.y) * amount;
            if (fillOrigin == 1) {  // from the top: the top of the rect is the smallest v
                pMin.y = pMax.y - h;
                tMax.y = tMin.y + dv;
            } else {
                pMax.y = pMin.y + h;
                tMin.y = tMax.y - dv;
            }
        }
        mesh.AddQuad(pMin, pMax, tMin, tMax, color);
        return;
    }
    if (amount >= 1.0f) {
        mesh.AddQuad(r.min(), r.max(), uvMin, uvMax, color);
        return;
    }
    // Radial: a fan from the centre over the swept part of the square, in normalised
    // coordinates (-1..1) mapped onto the rect and the uv rect.
    static const float startAngles[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    float start = startAngles[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = 360.0f * amount;
    // Sweep angles where the fan needs an edge: the start, each corner of the square it passes,
    // and the end. Between corners the outline is straight, so the triangles follow it exactly.
    // Half a fill from the bottom, clockwise, has start -90 and sweep 180; only the corners at 45
    // and 135 fall inside, so 0, 45, 135, 180 give three triangles.
    std::vector<float> ts{0.0f};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        float t = std::fmod((corner - start) * dir, 360.0f);
        // fmod keeps the sign of its first argument, so negative results are lifted by a full
        // turn.
        if (t < 0) t += 360.0f;
        if (t > 0 && t < sweep) ts.push_back(t);
    }
    ts.push_back(sweep);
    std::sort(ts.begin(), ts.end());
    Vector2 centre = r.center(), half = r.size() * 0.5f;
    Vector4 c = color;
    auto vertexAt = [&](Vector2 n) {
        Vector2 f = (n + Vector2(1.0f)) * 0.5f;  // 0..1, y up
        UIVertex v;
        v.position = centre + n * half;
        v.uv = Vector2(uvMin.x + (uvMax.x - uvMin.x) * f.x, uvMax.y - (uvMax.y - uvMin.y) * f.y);
        v.color = c;
        return v;
    };
    auto onSquare = [&](float t) {
        float a = (start + dir * t) * Mathf::Deg2Rad;
        Vector2 d(std::cos(a), std::sin(a));
        // Dividing by the larger component pushes the point from the circle out to the square's
        // edge: 45 degrees gives (1, 1). Sine and cosine are never both zero, so neither is the
        // divisor.
        return d / std::max(std::abs(d.x), std::abs(d.y));
    };
    UIVertex mid = vertexAt(Vector2(0.0f));
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        if (ts[i + 1] - ts[i] <= 0) continue;
        UIVertex a = vertexAt(onSquare(ts[i])), b = vertexAt(onSquare(ts[i + 1]));
        mesh.AddTriangle(mid, a, b);
    }
}

}  // namespace eng
