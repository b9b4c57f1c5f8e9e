#pragma once
#include <jni.h>

#include <string>

// One Java VM per process (the JVM cannot be started twice), with `classPath`. Later calls return
// the same VM whatever they ask for.
JavaVM* StartJavaVm(const std::string& classPath);
JNIEnv* MainEnv();

// Static field and method helpers on the plug-in test class.
jclass AdManagerClass();
std::string TakeJavaCalls();
