// Draws every boat model in a row, seen from the race camera's angle and from the side, into
// one PNG: boat_lineup OUT.png. A quick look at the hulls without playing a race.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/boats/SkinModels.h"
#include "engine/core/Engine.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Picture.h"
#include "engine/render/RenderSettings.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: boat_lineup OUT.png\n");
        return 2;
    }
    using namespace eng;
    const int kW = 1440, kH = 540;
    Engine engine;
    Screen::SetSize(kW, kH);
    RenderSettings::ambientLight = Color(0.55f, 0.6f, 0.7f, 1.0f);

    GameObject* sun = engine.CreateObject("Sun");
    sun->transform()->SetRotation(Euler(50.0f, -30.0f, 0.0f));
    sun->AddComponent<Light>();

    GameObject* camObject = engine.CreateObject("Camera");
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<Camera>();
    cam->backgroundColor = Color(0.16f, 0.55f, 0.86f, 1.0f);
    cam->fieldOfView = 30.0f;
    camObject->transform()->SetPosition(Vector3(0.0f, 11.0f, -16.0f));
    camObject->transform()->SetRotation(Euler(30.0f, 0.0f, 0.0f));

    const auto& kinds = content::SkinModelKinds();
    const content::SkinColors colours{
        {0.93f, 0.22f, 0.2f, 1.0f}, {0.23f, 0.23f, 0.27f, 1.0f}, {0.98f, 0.82f, 0.2f, 1.0f}};
    MaterialPtr standard = Material::Create("Standard");
    int i = 0;
    for (const std::string& kind : kinds) {
        const int column = i % 6, row = i / 6;
        for (int view = 0; view < 2; ++view) {
            // the top row of each pair seen from behind and above as in a race, the one under it from the side
            GameObject* g = engine.CreateObject(kind);
            g->transform()->SetPosition(Vector3((static_cast<float>(column) - 2.5f) * 3.4f, 0.0f,
                                                (1.0f - static_cast<float>(row)) * 6.5f + (view ? -2.6f : 0.6f)));
            g->transform()->SetRotation(view ? Euler(0.0f, 90.0f, 0.0f) : Euler(0.0f, 0.0f, 0.0f));
            g->AddComponent<MeshFilter>(content::BuildSkinModel(kind, colours));
            g->AddComponent<MeshRenderer>()->SetSharedMaterial(standard);
        }
        ++i;
    }
    Picture picture;
    std::string error;
    if (!RenderFrameOffscreen(engine, kW, kH, picture, &error) || !WritePng(argv[1], picture, &error)) {
        std::fprintf(stderr, "boat_lineup: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
