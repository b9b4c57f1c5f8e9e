#include "game/world/Background.h"

#include "engine/render/Camera.h"
#include "game/core/The.h"

void Background::Awake() { The::background = this; }

void Background::SetClearColor(const eng::Color& c) {
    clearColor = c;
    if (eng::Camera* camera = cam.get()) camera->backgroundColor = c;
}

void Background::SetGradientColor(const eng::Color& c) {
    gradientColor = c;
    // The sky sprite takes the colour once sprite renderers exist.
}
