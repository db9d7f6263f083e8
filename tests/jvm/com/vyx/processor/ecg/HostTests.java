package com.vyx.processor.ecg;

/** Tests of the native library through a real JVM. */
public class HostTests {
    static int passed = 0, failed = 0;

    static void check(String name, boolean ok) {
        if (ok) { passed++; } else { failed++; System.out.println("FAILED: " + name); }
    }

    public static void main(String[] args) throws Exception {
        TECGProcessor p = new TECGProcessor();
        check("version", p.getVersion() == 20240607);
        check("summ", p.summ(2, 3) == 5);
        check("summ overflow returns", p.summ(Integer.MAX_VALUE, 1) == Integer.MIN_VALUE);
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
