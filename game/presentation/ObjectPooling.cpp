/*
 * Lends out scene objects and takes them back for reuse. Start fills the list with idle sound
 * objects; GetObject removes one from the list or makes one, and Initialize then places and
 * activates it. ReturnObject switches it off and appends it, so the front of the list holds the
 * one idle longest.
 */
#include "game/presentation/ObjectPooling.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/presentation/AudioPooledObject.h"

void PooledObject::Initialize(const PooledObjectSettings* settings) {
    if (!settings) return;
    // Placed before it is activated, so whatever runs on activation already sees the new position.
    transform()->SetPosition(settings->position);
    gameObject()->SetActive(settings->enabled);
}

void PooledObject::OnCreate() { gameObject()->SetActive(false); }

void ObjectPooling::Awake() { Instance = this; }

void ObjectPooling::Start() {
    availableObjects.clear();
    for (int i = 0; i < AMOUNT_OF_PRECREATED_OBJECTS; ++i) CreateObject<AudioPooledObject>(AUDIO_OBJECT_NAME);
}

AudioPooledObject* ObjectPooling::GetAudioObject(const PooledObject::PooledObjectSettings* settings) {
    AudioPooledObject* obj = GetObject<AudioPooledObject>(AUDIO_OBJECT_NAME);
    if (obj) obj->Initialize(settings);
    return obj;
}

BasicPooledObject* ObjectPooling::GetBasicObject(const PooledObject::PooledObjectSettings& settings) {
    BasicPooledObject* obj = GetObject<BasicPooledObject>(BASIC_OBJECT_NAME);
    if (obj) obj->Initialize(&settings);
    return obj;
}

// Call this once per loan: each call adds an entry, and an object listed twice could be lent to
// two users.
void ObjectPooling::ReturnObject(PooledObject* obj) {
    if (!obj) return;
    obj->gameObject()->SetActive(false);
    availableObjects.push_back(obj);
}

void ObjectPooling::ReturnObject(PooledObject* obj, float seconds, bool useTimeScale) {
    if (!obj) return;
    eng::StartRoutine(this, ReturnLater(obj, seconds, useTimeScale));
}

// Runs on the pool itself; if the reference yields null after the wait, ReturnObject skips it.
eng::Routine ObjectPooling::ReturnLater(eng::Ref<PooledObject> obj, float seconds, bool useTimeScale) {
    if (useTimeScale) co_await eng::wait_seconds(seconds);
    else co_await eng::wait_real_seconds(seconds);
    ReturnObject(obj.get());
}
