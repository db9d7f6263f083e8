// The library's outer surface: the JNI entry points of
// com.vyx.processor.ecg.TECGProcessor and the plain list export.  Nothing may
// cross this boundary: every entry point catches everything, and a call that
// fails outside the request guards returns null with the lock released.
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/log.h"
#include "jni/process_context.h"
#include "jni/request_entry.h"

namespace {

// Copies a Java byte array; a null array gives an empty one.
ecg::TByteArray JavaBytesToByteArray(JNIEnv* env, jbyteArray array) {
    ecg::TByteArray bytes;
    if (!array) return bytes;
    const jsize n = env->GetArrayLength(array);
    if (n <= 0) return bytes;
    bytes.resize(static_cast<std::size_t>(n));
    env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(bytes.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        bytes.clear();
    }
    return bytes;
}

// An empty answer gives null, no Java array.
jbyteArray ByteArrayToJavaBytes(JNIEnv* env, const std::string& text) {
    if (text.empty()) return nullptr;
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    const auto n = static_cast<jsize>(text.size());
    jbyteArray out = env->NewByteArray(n);
    if (!out) return nullptr;  // an OutOfMemoryError is pending for the caller
    env->SetByteArrayRegion(out, 0, n, reinterpret_cast<const jbyte*>(text.data()));
    return out;
}

void ThrowJavaException(JNIEnv* env, const char* message) {
    jclass cls = env->FindClass("java/lang/Exception");
    if (cls) env->ThrowNew(cls, message ? message : "");
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    ecg::JniProcess().JavaVm = vm;
    return 0x00010006;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {}

JNIEXPORT void JNICALL Java_com_vyx_processor_ecg_TECGProcessor_Initialize(JNIEnv* env, jobject, jlong) {
    try {
        ecg::InitializeProcessor();
    } catch (const std::exception& e) {
        ThrowJavaException(env, e.what());
    } catch (...) {
        ThrowJavaException(env, "Ошибка инициализации, ");
    }
}

JNIEXPORT void JNICALL Java_com_vyx_processor_ecg_TECGProcessor_Finalize(JNIEnv* env, jobject) {
    try {
        ecg::FinalizeProcessor();
    } catch (...) {
        ThrowJavaException(env, "Ошибка финализации");
    }
}

JNIEXPORT jbyteArray JNICALL Java_com_vyx_processor_ecg_TECGProcessor_ProcessListECG(JNIEnv* env, jobject,
                                                                                      jbyteArray request) {
    try {
        const auto answer = ecg::ProcessListRequest(JavaBytesToByteArray(env, request));
        return answer ? ByteArrayToJavaBytes(env, *answer) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

JNIEXPORT jbyteArray JNICALL Java_com_vyx_processor_ecg_TECGProcessor_ProcessShortECG(JNIEnv* env, jobject,
                                                                                       jbyteArray item) {
    try {
        const auto answer = ecg::ProcessShortRequest(JavaBytesToByteArray(env, item));
        return answer ? ByteArrayToJavaBytes(env, *answer) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

JNIEXPORT jint JNICALL Java_com_vyx_processor_ecg_TECGProcessor_getVersion(JNIEnv*, jobject) {
    return ecg::kLibraryVersion;
}

// A sum outside the 32-bit range wraps (two's complement).
JNIEXPORT jint JNICALL Java_com_vyx_processor_ecg_TECGProcessor_summ(JNIEnv*, jobject, jint a, jint b) {
    return static_cast<jint>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// data points at the first byte of a dynamic byte array: its 64-bit highest
// index is stored at data - 8 and its 64-bit reference count at data - 16.
// The call holds a reference while it runs and always returns null.
JNIEXPORT void* ProcessListECGMS(void*, void*, uint8_t* data) {
    if (!data) return nullptr;
    int64_t high;
    std::memcpy(&high, data - 8, sizeof high);
    // A negative highest index is no array of bytes.
    if (high < 0) return nullptr;
    // The caller's array header is 8-byte aligned; anything else is not such
    // an array and is left untouched.
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(int64_t) != 0) return nullptr;
    auto* count = reinterpret_cast<int64_t*>(data - 16);
    std::atomic_ref<int64_t> ref(*count);
    ref.fetch_add(1);
    try {
        const std::size_t n = static_cast<std::size_t>(high + 1);
        ecg::ProcessListRequestInPlace(ecg::TByteArray(data, data + n));
    } catch (...) {
    }
    ref.fetch_sub(1);
    return nullptr;
}

}  // extern "C"
