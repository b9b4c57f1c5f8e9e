#pragma once
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vector.h"
#include "engine/sequence/Routine.h"

// A component that the pool hands out and takes back.
class PooledObject : public eng::Component {
public:
    struct PooledObjectSettings {
        eng::Vector3 position{0.0f};
        bool enabled = true;
        PooledObjectSettings(const eng::Vector3& position, bool enabled) : position(position), enabled(enabled) {}
        explicit PooledObjectSettings(bool enabled) : enabled(enabled) {}
        virtual ~PooledObjectSettings() = default;
    };

    // Null settings are skipped by the derived objects that need them.
    virtual void Initialize(const PooledObjectSettings* settings);
    virtual void OnCreate();
};

class BasicPooledObject : public PooledObject {
    ENG_COMPONENT(BasicPooledObject)
};

class GameEffectPooledObject : public PooledObject {
    ENG_COMPONENT(GameEffectPooledObject)
public:
    struct PooledObjectGameEffectSettings : PooledObjectSettings {
        using PooledObjectSettings::PooledObjectSettings;
    };
};

class AudioPooledObject;

// Reusable objects of the running scene; today the positional and interface sound objects.
class ObjectPooling : public eng::Component {
    ENG_COMPONENT(ObjectPooling)
public:
    static constexpr const char* AUDIO_OBJECT_NAME = "AudioObject";
    static constexpr const char* BASIC_OBJECT_NAME = "PooledObject";
    static constexpr int AMOUNT_OF_PRECREATED_OBJECTS = 30;

    static inline eng::Ref<ObjectPooling> Instance;

    void Awake() override;
    void Start() override;

    template <class T>
    T* CreateObject(const std::string& name);
    // The oldest idle object of exactly type T (a derived type does not match), or a new one.
    template <class T>
    T* GetObject(const std::string& name);

    AudioPooledObject* GetAudioObject(const PooledObject::PooledObjectSettings* settings);
    BasicPooledObject* GetBasicObject(const PooledObject::PooledObjectSettings& settings);
    void ReturnObject(PooledObject* obj);
    void ReturnObject(PooledObject* obj, float seconds, bool useTimeScale = true);

    size_t availableCount() const { return availableObjects.size(); }
    // Objects this pool has made since the scene started (for the race benchmark).
    int createdCount() const { return created_; }

private:
    eng::Routine ReturnLater(eng::Ref<PooledObject> obj, float seconds, bool useTimeScale);

    std::vector<eng::Ref<PooledObject>> availableObjects;
    int created_ = 0;
};

template <class T>
T* ObjectPooling::CreateObject(const std::string& name) {
    eng::Engine* e = eng::Engine::Current();
    if (!e) return nullptr;
    eng::GameObject* go = e->CreateObject(name, transform());
    T* obj = go->AddComponent<T>();
    availableObjects.push_back(obj);
    ++created_;
    obj->OnCreate();
    return obj;
}

template <class T>
T* ObjectPooling::GetObject(const std::string& name) {
    for (size_t i = 0; i < availableObjects.size(); ++i) {
        PooledObject* p = availableObjects[i].get();
        if (p && typeid(*p) == typeid(T)) {
            availableObjects.erase(availableObjects.begin() + static_cast<std::ptrdiff_t>(i));
            return static_cast<T*>(p);
        }
    }
    T* obj = CreateObject<T>(name);
    if (obj) availableObjects.pop_back();
    return obj;
}
