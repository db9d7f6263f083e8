package com.vyx.processor.ecg;

import static com.vyx.processor.ecg.HostTests.P;
import static com.vyx.processor.ecg.HostTests.check;
import static com.vyx.processor.ecg.HostTests.find;
import static com.vyx.processor.ecg.HostTests.logLines;
import static com.vyx.processor.ecg.HostTests.text;
import static com.vyx.processor.ecg.HostTests.utf8;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.List;
import java.util.Set;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * Sections on what the library writes into the host's working directory: the log and the request
 * copy, the links another user may plant there, a log that cannot be written, and the calls that
 * replace or free the processor while a request runs.
 */
final class WorkingFolderSections {
    private WorkingFolderSections() {}

    static final String EMPTY_LIST = "{\"ItemsCount\":0}";
    static final Set<PosixFilePermission> OWNER_ONLY =
        Set.of(PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE);

    static Set<PosixFilePermission> perms(Path p) throws Exception {
        return Files.getPosixFilePermissions(p, LinkOption.NOFOLLOW_LINKS);
    }

    /** A file of another folder that a planted link points to: "kept", mode 0644. */
    static Path victimFile(Path folder, String name) throws Exception {
        Path p = folder.resolve(name);
        Files.write(p, utf8("kept"));
        Files.setPosixFilePermissions(p, PosixFilePermissions.fromString("rw-r--r--"));
        return p;
    }

    static boolean untouched(Path victim) throws Exception {
        return "kept".equals(new String(Files.readAllBytes(victim), StandardCharsets.UTF_8))
            && perms(victim).equals(PosixFilePermissions.fromString("rw-r--r--"));
    }

    /** The log and the request copy are created for their owner alone. */
    static void ownerOnlyFiles() throws Exception {
        String answer = text(P.ProcessListECG(utf8(EMPTY_LIST)));
        check("owner-only: answered", "ERROR Processing List ECG".equals(answer));
        check("owner-only: the log " + perms(HostTests.LOG), perms(HostTests.LOG).equals(OWNER_ONLY));
        check("owner-only: input_.json", perms(Paths.get("input_.json")).equals(OWNER_ONLY));
    }

    /**
     * Links planted as "input_.json", as the log folder and as the log file: nothing is written
     * through them, their targets keep content and mode, and with the links gone the files are
     * written as ever.
     */
    static void plantedLinks() throws Exception {
        Path elsewhere = Files.createDirectory(Paths.get("elsewhere")).toAbsolutePath();
        Path input = victimFile(elsewhere, "input-target");
        Path logFile = victimFile(elsewhere, "log-target");
        Path logFolder = Files.createDirectory(elsewhere.resolve("log-folder"));
        Files.createSymbolicLink(Paths.get("input_.json"), input);
        Files.createSymbolicLink(Paths.get("log"), logFolder);

        String a = text(P.ProcessListECG(utf8(EMPTY_LIST)));
        check("links: the request copy is refused: " + a, "ERROR processing list ECG".equals(a));
        check("links: input_.json target untouched", untouched(input));
        check("links: nothing in the linked log folder", logFolder.toFile().list().length == 0);
        check("links: the links stay", Files.isSymbolicLink(Paths.get("input_.json"))
              && Files.isSymbolicLink(Paths.get("log")));
        String s = text(P.ProcessShortECG(utf8(HostTests.ITEM_NO_DATA)));
        check("links: a short call answers", s != null && s.endsWith("</Log></ROOT>"));

        Files.delete(Paths.get("log"));
        Files.createDirectory(Paths.get("log"),
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        Files.createSymbolicLink(HostTests.LOG, logFile);
        a = text(P.ProcessListECG(utf8(EMPTY_LIST)));
        check("links: log file link, answered: " + a, "ERROR processing list ECG".equals(a));
        check("links: log file target untouched", untouched(logFile));

        Files.delete(HostTests.LOG);
        a = text(P.ProcessListECG(utf8(EMPTY_LIST)));
        check("links: a real log folder, answered: " + a, "ERROR processing list ECG".equals(a));
        List<String> lines = logLines();
        check("links: the refusal of the copy is logged", find(lines,
              "ERROR processing list ECG cannot write input_.json: the name is a symbolic link") >= 0);
        check("links: the log is owner-only", perms(HostTests.LOG).equals(OWNER_ONLY));
        check("links: input_.json target still untouched", untouched(input));

        Files.delete(Paths.get("input_.json"));
        a = text(P.ProcessListECG(utf8(EMPTY_LIST)));
        check("links: without the links, answered: " + a, "ERROR Processing List ECG".equals(a));
        check("links: input_.json written owner-only", !Files.isSymbolicLink(Paths.get("input_.json"))
              && perms(Paths.get("input_.json")).equals(OWNER_ONLY));
    }

    /**
     * A request field of 20 MB is logged cut at 1 KB with its length: the log stays small, and
     * the next request does not rewrite megabytes for every line.
     */
    static void longField() throws Exception {
        String huge = "1".repeat(20 * 1024 * 1024);
        String a = text(P.ProcessListECG(utf8("{\"ItemsCount\":\"" + huge + "\"}")));
        check("long field: answered: " + a, "ERROR processing list ECG".equals(a));
        long size = Files.size(HostTests.LOG);
        check("long field: the log is " + size + " bytes", size < 8 * 1024);
        List<String> lines = logLines();
        int count = find(lines, "ItemsCount: 1111");
        check("long field: the count line notes the full length",
              count >= 0 && lines.get(count).endsWith(" ... (" + (huge.length() + 12) + " bytes)"));
        for (String l : lines) check("long field: line within bounds", l.length() < 1200);
        long start = System.nanoTime();
        check("long field: the next call answers",
              "ERROR Processing List ECG".equals(text(P.ProcessListECG(utf8(EMPTY_LIST)))));
        check("long field: the next call is quick", System.nanoTime() - start < 5_000_000_000L);
    }

    /**
     * "log" is a regular file, so the log cannot be written: every call still answers as it
     * would with a log.
     */
    static void unwritableLog() throws Exception {
        Files.write(Paths.get("log"), utf8("a file where the log folder goes"));
        String s = text(P.ProcessShortECG(utf8(HostTests.ITEM_NO_DATA)));
        check("unwritable log: the refusal document: " + s, s != null && s.endsWith("</Log></ROOT>"));
        String a = text(P.ProcessListECG(utf8(EMPTY_LIST)));
        check("unwritable log: the list answer: " + a, "ERROR Processing List ECG".equals(a));
        String answer = text(P.ProcessShortECG(utf8(HostTests.loadableItem())));
        check("unwritable log: a recording is analysed",
              answer != null && answer.startsWith("{") && answer.contains("\"FullParam\""));
        check("unwritable log: the file is left as it was", "a file where the log folder goes".equals(
              new String(Files.readAllBytes(Paths.get("log")), StandardCharsets.UTF_8)));
        Files.delete(Paths.get("log"));
    }

    /**
     * Initialize and Finalize called by one thread while another runs list requests: they wait
     * for the running request instead of replacing or freeing its processor, so every answer
     * equals the answer of the request alone.
     */
    static void finalizeDuringRequest() throws Exception {
        byte[] request = Files.readAllBytes(HostTests.examples.resolve("request-list.json"));
        P.Initialize(0);
        String alone = text(P.ProcessListECG(request));
        check("finalize during a request: answered alone", alone != null);
        ConcurrentLinkedQueue<String> problems = new ConcurrentLinkedQueue<>();
        AtomicBoolean done = new AtomicBoolean(false);
        Thread requests = new Thread(() -> {
            try {
                for (int k = 0; k < 8; k++) {
                    String answer = text(P.ProcessListECG(request));
                    if (alone == null || !alone.equals(answer)) problems.add("round " + k + " answered otherwise");
                }
            } catch (Throwable x) {
                problems.add("requests: " + x);
            } finally {
                done.set(true);
            }
        });
        Thread lifecycle = new Thread(() -> {
            try {
                while (!done.get()) {
                    P.Finalize();
                    P.Initialize(0);
                }
            } catch (Throwable x) {
                problems.add("Initialize/Finalize: " + x);
            }
        });
        requests.start();
        lifecycle.start();
        requests.join(600_000);
        lifecycle.join(600_000);
        check("finalize during a request: both threads ended", !requests.isAlive() && !lifecycle.isAlive());
        check("finalize during a request: every answer as alone " + problems, problems.isEmpty());
        P.Finalize();
    }
}
