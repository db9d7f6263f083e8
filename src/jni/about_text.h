// The library's notice text for the Java host, as a new Java byte array.
#pragma once

#include <jni.h>

namespace ecg {

// The base64 of the notice text (UTF-8) as the bytes of a new Java array;
// null when the array cannot be created (an OutOfMemoryError is then
// pending in the Java environment).  Not one of the exported entry points.
jbyteArray GetAboutText(JNIEnv* env);

}  // namespace ecg
