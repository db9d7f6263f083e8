/*
 * Fetches the base64 notice from the service layer and copies its bytes unchanged into a new Java
 * array.
 */
#include "jni/about_text.h"

#include <cstdint>
#include <string>

#include "service/processor_utilities.h"

namespace ecg {

jbyteArray GetAboutText(JNIEnv* env) {
    const std::string text = AboutNoticeBase64();
    // Null here leaves no Java exception pending; the size test must precede the cast, since jsize
    // is a signed 32-bit type.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    const auto n = static_cast<jsize>(text.size());
    jbyteArray out = env->NewByteArray(n);
    if (!out) return nullptr;
    env->SetByteArrayRegion(out, 0, n, reinterpret_cast<const jbyte*>(text.data()));
    return out;
}

}  // namespace ecg
