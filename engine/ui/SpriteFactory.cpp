/*
 * Draws the interface's sprites in code and keeps each under a string key, so equal requests share
 * one object. A factory method composes distance functions into shapes, pairs them with paints in
 * a Pixmap from back to front, and wraps the result in a sprite through MakeSprite. The shapes are
 * closures that own copies of what they use, because they are evaluated long after the method that
 * built them has returned.
 */
#include "engine/ui/SpriteFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace eng {
namespace {

using Shape = std::function<float(Vector2)>;    // signed distance in pixels, negative inside
using Paint = std::function<Vector4(Vector2)>;  // straight RGBA at a point

// A float RGBA picture drawn with anti-aliased signed-distance shapes, y down. Drawing is only
// recorded: the shapes are rendered when the texture is first read (most often by the renderer
// at upload), so a run that never draws (headless) never renders them.
struct Pixmap {
    int w, h;
    // Colour of each pixel before the shapes are drawn over it; null: all clear.
    std::function<Vector4(int x, int y)> fill;
    // Order matters: a later entry is blended over the earlier ones.
    std::vector<std::pair<Shape, Paint>> ops;
    Pixmap(int w_, int h_) : w(w_), h(h_) {}

    void Draw(const Shape& shape, const Paint& paint) { ops.emplace_back(shape, paint); }
    void Draw(const Shape& shape, const Vector4& color) {
        Draw(shape, [color](Vector2) { return color; });
    }

    static void Render(int w, int h, std::vector<Vector4>& px, const Shape& shape, const Paint& paint) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Samples the middle of the pixel, so whole-number shape edges fall between pixels
                // and stay sharp.
                Vector2 p(x + 0.5f, y + 0.5f);
                // The edge fades over one pixel: distance -0.5 is fully covered, 0 half covered,
                // 0.5 not at all.
                float cover = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                Vector4 src = paint(p);
                src.w *= cover;
                Vector4& dst = px[static_cast<size_t>(y) * w + x];
                // Blends colours whose alpha is not multiplied in. Alpha 0.5 over 0.5 gives 0.75,
                // and the new colour weighs 0.5 / 0.75, two thirds of the result.
                float a = src.w + dst.w * (1.0f - src.w);
                // A clear paint over a clear pixel would divide by zero in the next step.
                if (a <= 0.0f) continue;
                Vector3 rgb = (Vector3(src) * src.w + Vector3(dst) * dst.w * (1.0f - src.w)) / a;
                dst = Vector4(rgb, a);
            }
    }

    TexturePtr ToTexture(const std::string& name) const {
        auto t = std::make_shared<Texture>();
        t->name = name;
        t->width = w;
        t->height = h;
        t->linearFilter = true;
        t->mipmaps = true;
        // Captures copies, since the Pixmap is usually a local that is gone when the painter runs.
        // The texture comes in as an argument; capturing its shared pointer would make it keep
        // itself alive.
        t->painter = [w = w, h = h, fill = fill, ops = ops](Texture& tex) {
            std::vector<Vector4> px(static_cast<size_t>(w) * h, Vector4(0.0f));
            if (fill)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = fill(x, y);
            for (const auto& [shape, paint] : ops) Render(w, h, px, shape, paint);
            tex.pixels.resize(static_cast<size_t>(w) * h * 4);
            // Clamping keeps the byte conversion from wrapping, and lround rounds to the nearest
            // step: 0.5 becomes 128.
            for (size_t i = 0; i < px.size(); ++i)
                for (int c = 0; c < 4; ++c)
                    tex.pixels[i * 4 + c] =
                        static_cast<uint8_t>(std::lround(std::clamp(px[i][c], 0.0f, 1.0f) * 255.0f));
        };
        return t;
    }
};

// Box from (x0, y0) to (x1, y1) with corner radius r.
Shape RoundRect(float x0, float y0, float x1, float y1, float r) {
    Vector2 c((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
    Vector2 half((x1 - x0) * 0.5f, (y1 - y0) * 0.5f);
    // A radius beyond half the shorter side would turn the inner box inside out; a box 12 high
    // gets at most 6.
    r = std::min({r, half.x, half.y});
    return [=](Vector2 p) {
        // q is the distance past the inner box that remains once the radius is taken off. For half
        // sizes of 10 and radius 4, a point 13 right of the centre has q = (7, -6), giving 7 - 4 =
        // 3; the centre gives -6 - 4 = -10.
        Vector2 q = glm::abs(p - c) - (half - Vector2(r));
        return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}

Shape Circle(Vector2 c, float r) {
    return [=](Vector2 p) { return glm::length(p - c) - r; };
}

Shape Capsule(Vector2 a, Vector2 b, float r) {
    return [=](Vector2 p) {
        Vector2 pa = p - a, ba = b - a;
        // Clamping t keeps the nearest point on the segment, which makes the ends round. The two
        // points must differ, or this divides by zero.
        float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * t) - r;
    };
}

// Distance to the nearest edge, with the sign from counting crossed edges, so the points may run
// either way round. The list must not be empty, and neighbouring points must differ because each
// edge's squared length is a divisor.
Shape Polygon(std::vector<Vector2> v) {
    return [v = std::move(v)](Vector2 p) {
        // Kept squared through the loop, so a single square root at the end is enough.
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            Vector2 e = v[j] - v[i], w = p - v[i];
            Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            // Tells whether a horizontal ray from p crosses this edge. Including one end's height
            // and excluding the other counts a corner shared by two edges once; an odd number of
            // flips leaves the sign negative, meaning inside.
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Shape Union(std::vector<Shape> shapes) {
    return [shapes = std::move(shapes)](Vector2 p) {
        // An empty list leaves this huge distance, so nothing is drawn.
        float d = 1e9f;
        for (auto& s : shapes) d = std::min(d, s(p));
        return d;
    };
}

// Moves the outline outward by `by` pixels, or inward when negative: with 4, a point 3 outside
// gets -1 and is now inside.
Shape Grow(Shape s, float by) {
    return [s = std::move(s), by](Vector2 p) { return s(p) - by; };
}

// The band lies on both sides of the outline, so a circle of radius 41 with halfWidth 2.5 covers
// radii 38.5 to 43.5.
Shape Ring(Shape s, float halfWidth) {
    return [s = std::move(s), halfWidth](Vector2 p) { return std::abs(s(p)) - halfWidth; };
}

Paint VerticalGradient(Vector4 top, Vector4 bottom, float y0, float y1) {
    return [=](Vector2 p) {
        // y0 and y1 must differ. Above y0 the top colour holds, below y1 the bottom one.
        float t = std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f);
        return top + (bottom - top) * t;
    };
}

Vector4 Shade(const Vector4& c, float f) {
    // A factor above 1 can leave the range, as 0.96 * 1.12 does, so the channels are capped. Alpha
    // is kept.
    return Vector4(glm::clamp(Vector3(c) * f, Vector3(0.0f), Vector3(1.0f)), c.w);
}

SpritePtr MakeSprite(const std::string& name, const Pixmap& pm, Vector4 border = Vector4(0.0f)) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->texture = pm.ToTexture(name);
    s->border = border;
    return s;
}

std::map<std::string, SpritePtr>& Cache() {
    // Created on first use, so it does not depend on the order in which other statics are
    // initialised.
    static std::map<std::string, SpritePtr> cache;
    return cache;
}

SpritePtr Cached(const std::string& key, const std::function<SpritePtr()>& make) {
    auto& c = Cache();
    auto it = c.find(key);
    if (it != c.end()) return it->second;
    // Runs before the entry is added, so an exception here leaves no empty sprite in the map. It
    // also finishes before Cached returns, which is why callers may capture their locals by
    // reference.
    SpritePtr s = make();
    c[key] = s;
    return s;
}

// "%.3f,%.3f,%.3f,%.3f" of the colour. Channels in 0..1 (every colour the game asks for) are
// written by hand: a float times 1000 is exact in double, and rounding it to the nearest (ties
// to even) is what printf does with its exact decimal value. Anything else goes to printf.
std::string ColorKey(const Vector4& c) {
    char buf[64];
    const float channels[4] = {c.x, c.y, c.z, c.w};
    bool plain = true;
    // NaN fails both comparisons, and -0 is kept out because printf writes its sign.
    for (float v : channels) plain = plain && v >= 0.0f && v <= 1.0f && !std::signbit(v);
    if (!plain) {
        std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f,%.3f", c.x, c.y, c.z, c.w);
        return buf;
    }
    char* out = buf;
    for (int i = 0; i < 4; ++i) {
        // 0.36 gives 360 and is written as 0.360; 1 gives 1000 and is written as 1.000. Colours
        // that round to the same thousandths share a key.
        const auto thousandths = static_cast<int>(std::nearbyint(static_cast<double>(channels[i]) * 1000.0));
        if (i > 0) *out++ = ',';
        *out++ = static_cast<char>('0' + thousandths / 1000);
        *out++ = '.';
        *out++ = static_cast<char>('0' + thousandths / 100 % 10);
        *out++ = static_cast<char>('0' + thousandths / 10 % 10);
        *out++ = static_cast<char>('0' + thousandths % 10);
    }
    // No terminator was written, so the length comes from the end pointer.
    return std::string(buf, out);
}

SpritePtr DrawButton(const Vector4& face, bool pressed, const std::string& name) {
    Pixmap pm(160, 160);
    const float r = 40;
    pm.Draw(RoundRect(4, 16, 156, 156, r), Shade(face, 0.68f));
    // The darker plate below ends at 156. The face leaves 12 pixels of it showing at rest and 4
    // when pressed, so the button seems to sink by 8.
    float top = pressed ? 12.0f : 4.0f, bottom = pressed ? 152.0f : 144.0f;
    Vector4 f = pressed ? Shade(face, 0.9f) : face;
    // The gradient runs over the face's own height, so it moves along with the pressed face.
    pm.Draw(RoundRect(4, top, 156, bottom, r), VerticalGradient(Shade(f, 1.12f), Shade(f, 0.94f), top, bottom));
    // Soft gloss along the top of the face.
    pm.Draw(RoundRect(16, top + 8, 144, top + 40, 16), Vector4(1, 1, 1, 0.22f));
    return MakeSprite(name, pm, Vector4(48, 56, 48, 48));
}

SpritePtr DrawCard(const Vector4& face, const std::string& name) {
    Pixmap pm(192, 192);
    pm.Draw(RoundRect(4, 4, 188, 188, 36), Shade(face, 0.7f));
    // Ends 8 pixels above the dark shape, which shows as a lower lip. The next layer is inset by 4
    // on each side and leaves this one visible as a light rim.
    pm.Draw(RoundRect(4, 4, 188, 180, 36), Shade(face, 1.25f));
    pm.Draw(RoundRect(8, 8, 184, 176, 32), VerticalGradient(Shade(face, 1.08f), Shade(face, 0.92f), 8, 176));
    return MakeSprite(name, pm, Vector4(44, 52, 44, 44));
}

}  // namespace

Color SpriteFactory::ButtonFace(ButtonColor color) {
    switch (color) {
        case ButtonColor::Green: return {0.36f, 0.80f, 0.25f, 1};
        case ButtonColor::Blue: return {0.22f, 0.58f, 0.96f, 1};
        case ButtonColor::Orange: return {1.00f, 0.60f, 0.12f, 1};
        case ButtonColor::Red: return {0.93f, 0.27f, 0.27f, 1};
        case ButtonColor::Yellow: return {1.00f, 0.82f, 0.15f, 1};
        case ButtonColor::Purple: return {0.62f, 0.38f, 0.92f, 1};
        case ButtonColor::Grey: return {0.62f, 0.66f, 0.72f, 1};
        case ButtonColor::Pink: return {0.98f, 0.45f, 0.68f, 1};
    }
    // Reached by a value that no case names.
    return color::white;
}

SpritePtr SpriteFactory::Button(ButtonColor color, bool pressed) { return Button(ButtonFace(color), pressed); }

SpritePtr SpriteFactory::Button(const Color& face, bool pressed) {
    // The prefix keeps the two looks apart in the cache. The key is also the sprite's name, and a
    // named button colour shares its sprite with an equal free colour.
    std::string key = std::string(pressed ? "ButtonPressed:" : "Button:") + ColorKey(face);
    return Cached(key, [&] { return DrawButton(face, pressed, key); });
}

SpritePtr SpriteFactory::CardBackground(CardColor color) {
    // Any value other than Blue gets the grey card.
    bool blue = color == CardColor::Blue;
    return Cached(blue ? "CardBlue" : "CardGrey", [&] {
        return DrawCard(blue ? Vector4(0.24f, 0.55f, 0.93f, 1) : Vector4(0.58f, 0.61f, 0.66f, 1),
                        blue ? "CardBlue" : "CardGrey");
    });
}

SpritePtr SpriteFactory::Panel() {
    return Cached("Panel", [] {
        Pixmap pm(128, 128);
        pm.Draw(RoundRect(2, 2, 126, 126, 32), Vector4(1, 1, 1, 1));
        return MakeSprite("Panel", pm, Vector4(40, 40, 40, 40));
    });
}

SpritePtr SpriteFactory::ProgressBarBack() {
    return Cached("ProgressBarBack", [] {
        Pixmap pm(96, 64);
        pm.Draw(RoundRect(0, 0, 96, 64, 32), Vector4(0.10f, 0.14f, 0.26f, 0.85f));
        // The ring follows a line one pixel inside the edge and is one pixel wide to each side, so
        // it covers the outer two pixels without being cut off by the picture.
        pm.Draw(Ring(RoundRect(1, 1, 95, 63, 31), 1.0f), Vector4(1, 1, 1, 0.18f));
        return MakeSprite("ProgressBarBack", pm, Vector4(32, 31, 32, 31));
    });
}

SpritePtr SpriteFactory::ProgressBarFill() {
    return Cached("ProgressBarFill", [] {
        Pixmap pm(96, 64);
        // Same outline and border as ProgressBarBack, so the two match when laid over each other
        // at equal size.
        pm.Draw(RoundRect(0, 0, 96, 64, 32), VerticalGradient({1, 1, 1, 1}, {0.80f, 0.80f, 0.80f, 1}, 0, 64));
        pm.Draw(RoundRect(12, 8, 84, 24, 8), Vector4(1, 1, 1, 0.45f));
        return MakeSprite("ProgressBarFill", pm, Vector4(32, 31, 32, 31));
    });
}

SpritePtr SpriteFactory::Coin() {
    return Cached("Coin", [] {
        Pixmap pm(128, 128);
        Vector2 c(64, 64);
        pm.Draw(Circle(c, 60), Vector4(0.78f, 0.48f, 0.04f, 1));
        // Radius 53 on a disc of 60 leaves a 7 pixel rim. The gradient runs from 11 to 117, which
        // is 64 minus and plus 53.
        pm.Draw(Circle(c, 53), VerticalGradient({1.0f, 0.88f, 0.30f, 1}, {0.96f, 0.64f, 0.08f, 1}, 11, 117));
        pm.Draw(Ring(Circle(c, 41), 2.5f), Vector4(0.80f, 0.52f, 0.05f, 0.9f));
        // The lighter bar drawn next is shifted up and left, so 4 pixels of this one remain as
        // shade on the right and below.
        pm.Draw(RoundRect(56, 40, 72, 88, 8), Vector4(0.85f, 0.56f, 0.06f, 1));
        pm.Draw(RoundRect(54, 38, 68, 84, 7), Vector4(1.0f, 0.93f, 0.55f, 1));
        // Shine in the upper left.
        pm.Draw(Capsule({36, 44}, {46, 32}, 6), Vector4(1, 1, 1, 0.55f));
        return MakeSprite("Coin", pm);
    });
}

SpritePtr SpriteFactory::Crown() {
    return Cached("Crown", [] {
        Pixmap pm(128, 128);
        Shape body = Polygon({{14, 100}, {14, 44}, {40, 72}, {64, 28}, {88, 72}, {114, 44}, {114, 100}});
        Vector4 dark(0.66f, 0.40f, 0.02f, 1);
        // All the dark outlines go down before the fills; drawn part by part, an outline would cut
        // across a neighbour already filled.
        pm.Draw(Grow(body, 4), dark);
        pm.Draw(Grow(RoundRect(12, 94, 116, 114, 6), 3), dark);
        // The later tips have radius 8, which leaves 3 pixels of dark around them.
        for (Vector2 tip : {Vector2(14, 40), Vector2(64, 24), Vector2(114, 40)}) pm.Draw(Circle(tip, 11), dark);
        pm.Draw(body, VerticalGradient({1.0f, 0.90f, 0.35f, 1}, {0.97f, 0.66f, 0.10f, 1}, 28, 100));
        pm.Draw(RoundRect(12, 94, 116, 114, 6), Vector4(0.95f, 0.62f, 0.08f, 1));
        for (Vector2 tip : {Vector2(14, 40), Vector2(64, 24), Vector2(114, 40)})
            pm.Draw(Circle(tip, 8), Vector4(1.0f, 0.86f, 0.30f, 1));
        pm.Draw(Circle({64, 78}, 9), Vector4(0.90f, 0.15f, 0.25f, 1));
        pm.Draw(Circle({61, 75}, 3), Vector4(1, 1, 1, 0.6f));
        return MakeSprite("Crown", pm);
    });
}

SpritePtr SpriteFactory::PointingHand() {
    return Cached("PointingHand", [] {
        Pixmap pm(128, 160);
        // Joined into one shape, so growing it gives a single outline around the hand and no lines
        // between the fingers.
        Shape hand = Union({
            Capsule({56, 22}, {56, 92}, 13),  // index finger, pointing up
            RoundRect(40, 80, 104, 146, 18),  // palm
            Capsule({74, 86}, {74, 96}, 12),  // curled fingers
            Capsule({90, 90}, {90, 100}, 11), Capsule({104, 98}, {104, 106}, 9),
            Capsule({44, 112}, {26, 92}, 11),  // thumb
        });
        // The fingertip reaches up to y = 9 and this outline to 4, still inside the picture.
        pm.Draw(Grow(hand, 5), Vector4(0.14f, 0.15f, 0.22f, 1));
        pm.Draw(hand, VerticalGradient({1, 1, 1, 1}, {0.88f, 0.90f, 0.95f, 1}, 10, 150));
        pm.Draw(RoundRect(50, 14, 62, 26, 5), Vector4(0.86f, 0.88f, 0.94f, 1));  // nail
        return MakeSprite("PointingHand", pm);
    });
}

SpritePtr SpriteFactory::Arrow(Direction direction) {
    // Indexed by the enum's value, so the names must stay in the order of Direction.
    static const char* names[] = {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"};
    const char* name = names[static_cast<int>(direction)];
    return Cached(name, [&] {
        // Drawn pointing right, then turned: points are mapped about the centre.
        std::vector<Vector2> pts = {{64, 14}, {118, 64}, {64, 114}, {64, 86}, {12, 86}, {12, 42}, {64, 42}};
        for (Vector2& p : pts) {
            Vector2 d = p - Vector2(64, 64);
            switch (direction) {
                case Direction::Right: break;
                case Direction::Left: d = {-d.x, d.y}; break;
                // The tip lies 54 right of the centre; (54, 0) becomes (0, -54), which is up
                // because y grows downward.
                case Direction::Up: d = {d.y, -d.x}; break;
                // Swapping the axes also mirrors the arrow, which does not show since it is
                // symmetric about its shaft.
                case Direction::Down: d = {d.y, d.x}; break;
            }
            p = Vector2(64, 64) + d;
        }
        Pixmap pm(128, 128);
        // Shrunk by 2 first, so the backing grown by 4 ends only 2 pixels outside the listed
        // points.
        Shape arrow = Grow(Polygon(pts), -2);
        pm.Draw(Grow(arrow, 4), Vector4(0.1f, 0.12f, 0.2f, 0.35f));
        pm.Draw(arrow, Vector4(1, 1, 1, 1));
        return MakeSprite(name, pm);
    });
}

SpritePtr SpriteFactory::Icon(Symbol symbol) {
    // Indexed by the enum's value like the arrow names. A new symbol needs a name here and a case
    // below; without the case the shape stays empty and calling it throws when the texture is
    // painted.
    static const char* names[] = {"IconBolt", "IconMagnet", "IconShield", "IconSpin", "IconFlag", "IconStar"};
    const char* name = names[static_cast<int>(symbol)];
    return Cached(name, [&] {
        Shape shape;
        switch (symbol) {
            case Symbol::Bolt: shape = Polygon({{76, 8}, {30, 72}, {60, 72}, {48, 120}, {98, 52}, {68, 52}}); break;
            case Symbol::Magnet: {
                Shape ring = Ring(Circle({64, 58}, 34), 12);
                // The larger of two distances keeps what lies in both shapes. The ring covers
                // radii 22 to 46, so its ends meet the legs at x 18 to 42 and 86 to 110; the legs
                // start 2 pixels higher to hide the joint.
                Shape arch = [ring](Vector2 p) { return std::max(ring(p), p.y - 58.0f); };  // top half
                shape = Union({arch, RoundRect(18, 56, 42, 112, 4), RoundRect(86, 56, 110, 112, 4)});
                break;
            }
            case Symbol::Shield: shape = Polygon({{64, 8}, {112, 26}, {106, 78}, {64, 120}, {22, 78}, {16, 26}}); break;
            case Symbol::Spin: {
                Shape ring = Ring(Circle({64, 64}, 40), 11);
                Shape gap = RoundRect(64, 4, 124, 58, 0);
                // Negating a distance swaps inside and outside, so this cuts the gap out of the
                // ring's upper right. The arrowhead is then set where the cut begins.
                Shape open = [ring, gap](Vector2 p) { return std::max(ring(p), -gap(p)); };
                shape = Union({open, Polygon({{64, 2}, {100, 24}, {64, 48}})});
                break;
            }
            case Symbol::Flag:
                shape = Union({RoundRect(22, 10, 34, 120, 5), Polygon({{34, 14}, {110, 38}, {34, 66}})});
                break;
            case Symbol::Star: {
                std::vector<Vector2> pts;
                for (int i = 0; i < 10; ++i) {
                    // Starts at minus a quarter turn, which is straight up with y down, and steps
                    // by 36 degrees. Even points lie on the outer radius and odd ones on the
                    // inner; the first is (64, 8).
                    float a = -1.5707964f + static_cast<float>(i) * 0.62831855f;
                    float r = (i % 2 == 0) ? 58.0f : 25.0f;
                    pts.emplace_back(64.0f + r * std::cos(a), 66.0f + r * std::sin(a));
                }
                shape = Polygon(pts);
                break;
            }
        }
        Pixmap pm(128, 128);
        pm.Draw(Grow(shape, 4), Vector4(0.1f, 0.12f, 0.2f, 0.35f));
        pm.Draw(shape, Vector4(1, 1, 1, 1));
        return MakeSprite(name, pm);
    });
}

SpritePtr SpriteFactory::SoftCircle() {
    return Cached("SoftCircle", [] {
        Pixmap pm(128, 128);
        pm.fill = [](int x, int y) {
            // The fade ends at 62 pixels, short of the border at 64, so the circle is not clipped.
            float r = glm::length(Vector2(x + 0.5f, y + 0.5f) - Vector2(64, 64)) / 62.0f;
            float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            // Smooths the linear falloff so it flattens at the centre and the rim; halfway out
            // alpha is still 0.5.
            return Vector4(1, 1, 1, a * a * (3 - 2 * a));
        };
        return MakeSprite("SoftCircle", pm);
    });
}

SpritePtr SpriteFactory::White() {
    return Cached("White", [] {
        Pixmap pm(4, 4);
        pm.fill = [](int, int) { return Vector4(1, 1, 1, 1); };
        auto s = MakeSprite("White", pm);
        // ToTexture switched mipmaps on. The texture is not painted yet, and smaller levels of a
        // plain white picture would add nothing.
        s->texture->mipmaps = false;
        return s;
    });
}

// Drops only the cache's references: a sprite still held elsewhere lives on, and the next request
// for its key builds a separate one.
void SpriteFactory::Clear() { Cache().clear(); }

}  // namespace eng
