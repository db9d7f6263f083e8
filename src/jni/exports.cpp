// The library's outer surface: JNI entry points of
// com.vyx.processor.ecg.TECGProcessor.
#include <jni.h>

#include <cstdint>

#include "service/log.h"

namespace {
JavaVM* JavaVm = nullptr;
}

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JavaVm = vm;
    return 0x00010006;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {}

JNIEXPORT jint JNICALL Java_com_vyx_processor_ecg_TECGProcessor_getVersion(JNIEnv*, jobject) {
    return ecg::kLibraryVersion;
}

// A sum outside the 32-bit range wraps (two's complement) instead of
// overflowing.
JNIEXPORT jint JNICALL Java_com_vyx_processor_ecg_TECGProcessor_summ(JNIEnv*, jobject, jint a, jint b) {
    return static_cast<jint>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // extern "C"
