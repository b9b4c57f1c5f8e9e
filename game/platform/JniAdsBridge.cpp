/*
 * Calls the plug-in's static Java methods and receives its answers through a native method
 * registered on the same class. The constructor does all the lookups once: the class, then each
 * method id, then the binding of sendMessage. Whatever isn't found stays null, and CallBool and
 * CallVoid turn a null id into false or no call. Answers arrive on the plug-in's thread and go
 * only into NativeMessageQueue.
 */
#include "game/platform/JniAdsBridge.h"

#include <jni.h>

#include <string>

#include "engine/log/Log.h"
#include "game/platform/NativeMessageQueue.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <SDL_system.h>
#endif

namespace {
// Indexes both kMethods and Java::methods, so the order must match the table below. MethodCount
// stays last because it sizes both arrays.
enum Method { kVideoReady, kInterReady, kShowInter, kShowVideo, kShowRate, kShowExit, MethodCount };

// The signature is in JNI form: "()Z" takes nothing and returns a boolean, "()V" takes nothing and
// returns nothing.
struct MethodInfo {
    const char* name;
    const char* signature;
};
// Names are looked up exactly as written, including case: showExitPopUp starts with a small
// letter, unlike the others.
constexpr MethodInfo kMethods[MethodCount] = {
    {"IsAdVideoEnable", "()Z"}, {"IsAdInterEnable", "()Z"}, {"ShowAdInt", "()V"},
    {"ShowAdVideo", "()V"},     {"ShowRate", "()V"},        {"showExitPopUp", "()V"},
};

// Copies a Java string; null gives "".
std::string Utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// Runs on the plug-in's thread: it must touch nothing but the queue.
void JNICALL QueueAnswer(JNIEnv* env, jclass, jstring object, jstring method) {
    // Both strings are copied here, since the Java references are valid only until this native
    // call returns.
    NativeMessageQueue::Push(Utf8(env, object), Utf8(env, method));
}

// Clears a pending Java exception; true when there was one.
bool Cleared(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string JavaName() {
    // FindClass takes the name with slashes, ClassLoader.loadClass with dots:
    // "com/nubo/nativebridge/AdManager" becomes "com.nubo.nativebridge.AdManager".
    std::string name = JniAdsBridge::kClassName;
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}
}  // namespace

// JNI state kept behind a forward declaration, so the header needs no jni.h. A null cls means that
// setup stopped early and all method ids are null.
struct JniAdsBridge::Java {
    JavaVM* vm = nullptr;
    jclass cls = nullptr;  // global reference
    jmethodID methods[MethodCount] = {};
    bool answersBound = false;

    // A JNIEnv belongs to one thread, so it is fetched for each call instead of being stored. A
    // thread the VM doesn't know yet is attached first; null means that this failed too.
    JNIEnv* Env() const {
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) return env;
        return nullptr;
    }

    // A Java exception from the plug-in skips the call; it never reaches the game.
    bool CallBool(Method m) {
        // The id is tested before Env() is called, so a bridge made without a VM never
        // dereferences the null vm.
        JNIEnv* env = methods[m] ? Env() : nullptr;
        if (!env) return false;
        jboolean r = env->CallStaticBooleanMethod(cls, methods[m]);
        // The result means nothing after an exception, and a pending exception must be cleared
        // before further ordinary JNI calls.
        if (Cleared(env)) {
            eng::Log::Error(std::string("AdManager.") + kMethods[m].name + " threw; taken as not ready");
            return false;
        }
        return r == JNI_TRUE;
    }
    void CallVoid(Method m) {
        JNIEnv* env = methods[m] ? Env() : nullptr;
        if (!env) return;
        env->CallStaticVoidMethod(cls, methods[m]);
        if (Cleared(env)) eng::Log::Error(std::string("AdManager.") + kMethods[m].name + " threw; skipped");
    }
};

// Returns a local reference that the caller must release, or null when neither way finds the
// class.
static jclass FindAdManager(JNIEnv* env) {
    jclass local = env->FindClass(JniAdsBridge::kClassName);
    // A failed FindClass leaves an exception pending, which has to be cleared before the
    // activity's loader is tried.
    if (!Cleared(env) && local) return local;
#ifdef __ANDROID__
    // SDL's thread sees only the system classes; the app's own come through the activity's loader.
    jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!activity) return nullptr;
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getLoader = env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getLoader ? env->CallObjectMethod(activity, getLoader) : nullptr;
    jclass loaderClass = loader ? env->GetObjectClass(loader) : nullptr;
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    jstring name = env->NewStringUTF(JavaName().c_str());
    local = loadClass ? static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name)) : nullptr;
    env->DeleteLocalRef(activity);
    if (!Cleared(env) && local) return local;
#endif
    return nullptr;
}

JniAdsBridge::JniAdsBridge(JavaVM_* vm) : java_(std::make_unique<Java>()) {
    java_->vm = vm;
    JNIEnv* env = vm ? java_->Env() : nullptr;
    if (!env) {
        eng::Log::Error("AdManager: no Java VM for this thread; ads are off");
        return;
    }
    jclass local = FindAdManager(env);
    if (!local) {
        eng::Log::Error("AdManager: Java class " + JavaName() + " not found; ads are off");
        return;
    }
    // A local reference doesn't outlast its native frame. The global one lasts until the
    // destructor and keeps the class loaded, which the stored method ids depend on.
    java_->cls = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);

    // Methods are resolved one by one, so a missing one disables only its own call. Its exception
    // is cleared before the next lookup.
    for (int m = 0; m < MethodCount; ++m) {
        java_->methods[m] = env->GetStaticMethodID(java_->cls, kMethods[m].name, kMethods[m].signature);
        if (Cleared(env) || !java_->methods[m]) {
            java_->methods[m] = nullptr;
            eng::Log::Error(std::string("AdManager: Java method ") + kMethods[m].name + kMethods[m].signature +
                            " not found; that call does nothing");
        }
    }

    JNINativeMethod native{const_cast<char*>("sendMessage"),
                           const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&QueueAnswer)};
    java_->answersBound = env->RegisterNatives(java_->cls, &native, 1) == JNI_OK && !Cleared(env);
    if (!java_->answersBound) {
        // When RegisterNatives fails, the && above skips its own Cleared call, so the exception is
        // cleared here.
        Cleared(env);
        eng::Log::Error(
            "AdManager: no native sendMessage(String, String) to bind; the plug-in's answers will not arrive");
    }
}

JniAdsBridge::~JniAdsBridge() {
    // cls is set only after a VM and an Env were found, so vm is not null past this point.
    if (!java_->cls) return;
    if (JNIEnv* env = java_->Env()) {
        // Unbinding needs the class, so it comes before the reference is dropped.
        if (java_->answersBound) env->UnregisterNatives(java_->cls);
        env->DeleteGlobalRef(java_->cls);
    }
}

#ifdef __ANDROID__
std::unique_ptr<JniAdsBridge> JniAdsBridge::FromSdl() {
    JavaVM* vm = nullptr;
    // With no JNIEnv, vm stays null; the constructor then logs it and leaves ads off.
    if (auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) env->GetJavaVM(&vm);
    return std::make_unique<JniAdsBridge>(vm);
}
#endif

bool JniAdsBridge::classFound() const { return java_->cls != nullptr; }
bool JniAdsBridge::answersBound() const { return java_->answersBound; }

bool JniAdsBridge::IsAdVideoEnable() { return java_->CallBool(kVideoReady); }
bool JniAdsBridge::IsAdInterEnable() { return java_->CallBool(kInterReady); }
void JniAdsBridge::ShowAdInt() { java_->CallVoid(kShowInter); }
void JniAdsBridge::ShowAdVideo() { java_->CallVoid(kShowVideo); }
void JniAdsBridge::ShowRate() { java_->CallVoid(kShowRate); }
void JniAdsBridge::ShowExitPopUp() { java_->CallVoid(kShowExit); }
