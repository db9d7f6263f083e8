package com.vyx.processor.ecg;

/** Java half of the ECG processor: the native methods of libcardiotrace.so. */
public class TECGProcessor {
    static {
        System.loadLibrary("cardiotrace");
    }

    public native void Initialize(long unused);
    public native void Finalize();
    public native byte[] ProcessListECG(byte[] request);
    public native byte[] ProcessShortECG(byte[] item);
    public native int getVersion();
    public native int summ(int a, int b);
}
