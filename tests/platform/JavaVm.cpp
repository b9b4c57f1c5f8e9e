/*
 * Starts a Java VM inside the test process and calls the Java test class through JNI. StartJavaVm
 * fills the two pointers that the other functions use, so it must succeed first, and they must run
 * on the thread that started the VM, because a JNIEnv belongs to one thread.
 */
#include "JavaVm.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
JavaVM* vm = nullptr;
JNIEnv* env = nullptr;
}  // namespace

JavaVM* StartJavaVm(const std::string& classPath) {
    if (vm) return vm;
    std::string cp = "-Djava.class.path=" + classPath;
    JavaVMOption options[] = {
        {const_cast<char*>(cp.c_str()), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},  // leave SIGINT/SIGTERM/SIGQUIT to the test runner
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        vm = nullptr;
        env = nullptr;
    }
    return vm;
}

JNIEnv* MainEnv() { return env; }

jclass AdManagerClass() {
    jclass c = env->FindClass("com/nubo/nativebridge/AdManager");
    // A missing class gives null and leaves an exception pending, which must be cleared before
    // most other JNI calls.
    if (env->ExceptionCheck()) env->ExceptionClear();
    return c;
}

std::string TakeJavaCalls() {
    jclass c = AdManagerClass();
    jmethodID take = env->GetStaticMethodID(c, "takeCalls", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(c, take));
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}
