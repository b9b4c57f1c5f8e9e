/*
 * Flies a currency icon from its starting place to a target. Flight advances the progress and sets
 * the scale and `targetInterpolation`; LateUpdate drifts the free `position` and places the icon
 * between it and the target by that factor. At full progress Kill gives the counting feedback and
 * destroys the object.
 */
#include "game/presentation/CurrencyParticle.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/core/ResourceManager.h"
#include "game/core/The.h"
#include "game/presentation/Audio.h"
#include "game/ui/GuiControl.h"

void CurrencyParticle::Refresh() {
    eng::Image* icon = image.get();
    if (!icon) return;
    if (type == CurrencyType::Primary)
        if (GuiControl* ui = The::gameUI.get(); ui && ui->activeCoinSprite) icon->sprite = ui->activeCoinSprite;
    // Runs for each currency type, so the shadow always has the outline of the icon above it.
    if (eng::Image* shadow = shadowImage.get()) shadow->sprite = icon->sprite;
}

void CurrencyParticle::Start() {
    // The drift is kept apart from the transform, which LateUpdate overwrites with the blended
    // place. Reading that back would add the pull towards the target again each frame.
    position = transform()->position();
    eng::StartRoutine(this, Flight());
}

eng::Routine CurrencyParticle::Flight() {
    // The random wait spreads out the icons of one burst. LateUpdate is not held up, so the icon
    // drifts on its velocity meanwhile.
    if (pauseBeforeMovement) co_await eng::wait_real_seconds(eng::Random::Range(0.3f, 0.75f));
    float p = 0.0f;
    for (;;) {
        targetInterpolation = targetCurve.Evaluate(p);
        transform()->SetLocalScale(eng::Vector3(1.0f) * scaleCurve.Evaluate(p));
        // At the default speed of 2.5 the flight takes about 0.4 seconds. The check below comes
        // before the next reading, so the curves are only read below 1.
        p += eng::Time::deltaTime() * targetSpeed;
        co_await eng::next_frame();
        if (p >= 1.0f) {
            Kill();
            co_return;
        }
    }
}

void CurrencyParticle::LateUpdate() {
    const float dt = eng::Time::deltaTime();
    if (useVelocity) {
        // Drag: a frame of 0.02 seconds takes off a tenth of the speed.
        velocity = velocity - velocity * dt * 5.0f;
        position += velocity * dt;
    }
    eng::Transform* t = target.get();
    // Without a target the goal is the icon's own free position, so the blend changes nothing and
    // it just drifts.
    eng::Vector3 goal = t ? t->position() : position;
    float k = eng::Mathf::Clamp01(targetInterpolation);
    transform()->SetPosition(position + (goal - position) * k);
    if (GuiControl* ui = The::gameUI.get(); ui && ui->fading)
        if (eng::Image* icon = image.get())
            icon->color = eng::Color(1.0f, 1.0f, 1.0f, 1.0f - (ui->fadeImage ? ui->fadeImage->color.a : 0.0f));
    const float localZ = transform()->localPosition().z;
    // A larger local depth, in either direction, draws later: -12.7 gives order 17.
    if (eng::Canvas* c = canvas.get()) c->sortingOrder = static_cast<int>(std::fabs(localZ)) + 5;
    if (eng::Image* shadow = shadowImage.get()) {
        float s = localZ * 0.003f;
        eng::Vector3 own = transform()->position();
        eng::Transform* parent = transform()->parent();
        float z = parent ? parent->position().z : 0.0f;
        // The shadow lies in the parent's plane and slides away as depth grows: local z -100
        // shifts it by -0.09 and -0.3.
        shadow->transform()->SetPosition({own.x + 0.3f * s, own.y + s, z});
        float iconAlpha = image ? image->color.a : 1.0f;
        // The shadow gets fainter with depth: for an opaque icon its alpha is 0.1 at depth 0 and
        // 0.08 at depth 100.
        shadow->color = eng::Color(0.0f, 0.0f, 0.0f, (std::fabs(localZ) * -0.001f * iconAlpha + 0.5f) * 0.2f);
    }
}

void CurrencyParticle::Kill() {
    if (addsScore) {
        if (ResourceManager* res = The::resources.get()) Audio::PlayClip(res->sounds.coinCount, 1.0f, false);
        if (type == CurrencyType::Primary)
            if (GuiControl* ui = The::gameUI.get(); ui && ui->primaryCurrencyAnimator)
                ui->primaryCurrencyAnimator->SetTrigger("Flash");
    }
    // Outside the `addsScore` check, so an icon that gives no feedback is removed too.
    eng::Destroy(gameObject());
}
