package com.vyx.processor.ecg;

import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * Times one request sent many times through the Java host in this JVM:
 *   BenchHost (short|list) REQUEST.json RUNS
 * Prints the median and minimum milliseconds and the JVM's peak resident memory in MB.
 */
public class BenchHost {
    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.err.println("usage: BenchHost (short|list) REQUEST.json RUNS");
            System.exit(2);
        }
        boolean list = args[0].equals("list");
        byte[] request = Files.readAllBytes(Paths.get(args[1]));
        int runs = Integer.parseInt(args[2]);
        TECGProcessor p = new TECGProcessor();
        // Unmeasured runs: class loading and the first compilation of the Java side.
        for (int k = 0; k < 5; k++) {
            if ((list ? p.ProcessListECG(request) : p.ProcessShortECG(request)) == null) {
                System.err.println(args[1] + ": no answer");
                System.exit(1);
            }
        }
        double[] ms = new double[runs];
        for (int k = 0; k < runs; k++) {
            long t0 = System.nanoTime();
            byte[] answer = list ? p.ProcessListECG(request) : p.ProcessShortECG(request);
            ms[k] = (System.nanoTime() - t0) / 1e6;
            if (answer == null) System.exit(1);
        }
        Arrays.sort(ms);
        double median = runs % 2 == 1 ? ms[runs / 2] : (ms[runs / 2 - 1] + ms[runs / 2]) / 2;
        long hwmKb = 0;
        for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
            if (line.startsWith("VmHWM:")) hwmKb = Long.parseLong(line.replaceAll("[^0-9]", ""));
        System.out.printf("%8.2f %8.2f %7.1f%n", median, ms[0], hwmKb / 1024.0);
    }
}
