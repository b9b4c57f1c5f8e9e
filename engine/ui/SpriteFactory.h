#pragma once
#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/math/Color.h"

namespace eng {

// The interface's pictures, drawn by code into textures: anti-aliased shapes with transparent
// surroundings, nine-slice borders on everything that stretches. Each picture is drawn once and
// shared (the same SpritePtr for the same request) until Clear().
//
// Sizes (texture pixels; 100 pixels per unit, so a border of 40 is 40 canvas units):
//   button            160 x 160, radius 40, a darker lip along the bottom; the pressed look has
//                     the face lowered onto a thinner lip. Border 48 (left, right, top), 56 bottom.
//   card background   192 x 192, radius 36, border 44 (52 at the bottom, over the lip)
//   panel             128 x 128, white (tint it with the image colour), radius 32, border 40
//   bar back / fill    96 x 64, a pill, border 32 left/right, 31 top/bottom
//   coin              128 x 128      crown 128 x 128     hand 128 x 160
//   arrow             128 x 128      soft circle 128 x 128 (white, alpha falls off to the rim)
//   icons             128 x 128
class SpriteFactory {
public:
    enum class ButtonColor { Green, Blue, Orange, Red, Yellow, Purple, Grey, Pink };
    enum class CardColor { Blue, Grey };
    enum class Direction { Up, Down, Left, Right };

    static SpritePtr Button(ButtonColor color, bool pressed = false);
    // Any face colour (straight RGBA 0..1); the lip is a darker shade of it.
    static SpritePtr Button(const Color& face, bool pressed = false);
    static SpritePtr CardBackground(CardColor color);
    static SpritePtr Panel();
    static SpritePtr ProgressBarBack();
    static SpritePtr ProgressBarFill();
    static SpritePtr Coin();
    static SpritePtr Crown();
    static SpritePtr PointingHand();
    static SpritePtr Arrow(Direction direction);
    static SpritePtr SoftCircle();
    // Small symbols for badges and upgrade icons, 128 x 128, white with a soft dark edge
    // (tint them with the image colour).
    enum class Symbol { Bolt, Magnet, Shield, Spin, Flag, Star };
    static SpritePtr Icon(Symbol symbol);
    // 4 x 4 opaque white: a plain tintable rectangle.
    static SpritePtr White();

    static Color ButtonFace(ButtonColor color);
    // Drops the shared pictures (tests); sprites already handed out stay valid.
    static void Clear();
};

}  // namespace eng
