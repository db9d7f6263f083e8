package com.vyx.processor.ecg;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/** Sends one request file through the library and prints the answer. */
public class RunRequest {
    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: RunRequest list|short REQUEST.json");
            System.exit(2);
        }
        byte[] request = Files.readAllBytes(Paths.get(args[1]));
        TECGProcessor p = new TECGProcessor();
        byte[] answer = args[0].equals("short") ? p.ProcessShortECG(request) : p.ProcessListECG(request);
        System.out.println(answer == null ? "(no answer)" : new String(answer, StandardCharsets.UTF_8));
    }
}
