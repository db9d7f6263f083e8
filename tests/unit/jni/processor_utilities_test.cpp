/*
 * Exercises helper functions that stamp an exam's date, read its ECG type from JSON, describe an
 * exception, hand a notice to Java, delete a folder tree and recognise an exam's own folder. The
 * JNI test runs without a Java machine: it builds a function table from the fakes defined above
 * it, and these share one global vector as the Java array. The folder tests work on real files in
 * a temporary directory, with PinnedFolder provoking deletions that fail. The stamp checked in the
 * first test returns in the last one, where a folder belongs to the exam if its ini file carries
 * the same object ID and stamp.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/datetime.h"
#include "jni/about_text.h"
#include "records/base64.h"
#include "records/string_helpers.h"
#include "service/json_fields.h"
#include "service/processor.h"
#include "service/processor_utilities.h"
#include "support/temp_dir.h"

using namespace ecg;
namespace fs = std::filesystem;
using ecg::test::ScopedWorkDir;

namespace {

// The date counts in days and the time is a fraction of a day, so the two add up to one moment.
TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

TByteArray Bytes(const std::string& s) { return TByteArray(s.begin(), s.end()); }

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace

// ---- exam stamp, ECG type -------------------------------------------------------

TEST(ProcessorUtilities, FormatExamStamp) {
    TCGMProcessor proc;
    // The stamp is day, month, two-digit year, hour, minute and second, two digits each: 7 June
    // 2024, 10:05:09 gives 07 06 24 10 05 09. The century is lost, so 1905 becomes 05 and 2100
    // becomes 00.
    struct Case { TDateTime t; const char* stamp; } cases[] = {
        {At(2000, 1, 1, 0, 0, 0), "010100000000"},
        {At(2024, 6, 7, 10, 5, 9), "070624100509"},
        {At(1999, 12, 31, 23, 59, 59), "311299235959"},
        {At(2024, 6, 7, 10, 5, 9, 999), "070624100509"},  // milliseconds dropped
        {At(1905, 3, 4, 7, 0, 0), "040305070000"},
        {At(2100, 11, 30, 12, 30, 45), "301100123045"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatExamStamp(proc, c.t), c.stamp);
    // Values with no calendar date must throw instead of giving a stamp: not a number, infinity,
    // the day after 31.12.9999, the day before 01.01.0001 and a number far beyond both ends.
    for (TDateTime bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          EncodeDate(9999, 12, 31) + 1.0, EncodeDate(1, 1, 1) - 1.0, 1e300})
        EXPECT_THROW(FormatExamStamp(proc, bad), DateConvertError) << bad;
}

TEST(ProcessorUtilities, ReadECGType) {
    TCGMProcessor proc;
    // Both members are accepted as a JSON string or a JSON number, and a filled "TypeOrigin" wins
    // over "Type": "3" beside "7" gives 7. The last row is the largest 32-bit value.
    struct Case { const char* item; int32_t type; } cases[] = {
        {R"({"Type":"3","TypeOrigin":""})", 3},
        {R"({"Type":3})", 3},
        {R"({"Type":"3","TypeOrigin":"7"})", 7},
        {R"({"Type":"3","TypeOrigin":12})", 12},
        {R"({"Type":"-5"})", -5},
        {R"({"Type":"2147483647"})", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadECGType(proc, Bytes(c.item)), c.type) << c.item;

    EXPECT_THROW(ReadECGType(proc, Bytes(R"({"TypeOrigin":"7"})")), JsonMemberError);  // "Type" is required
    EXPECT_THROW(ReadECGType(proc, Bytes("not json")), JsonMemberError);
    // An object has no scalar text to convert, so it counts as a member error and not as a bad
    // integer.
    EXPECT_THROW(ReadECGType(proc, Bytes(R"({"Type":{}})")), JsonMemberError);
    // These members are present but their text is no 32-bit integer; 2147483648 is one above the
    // limit. A bad "TypeOrigin" fails even though "Type" is valid, so there is no silent return to
    // "Type".
    for (const char* bad : {R"({"Type":"abc"})", R"({"Type":"3.5"})", R"({"Type":""})", R"({"Type":"2147483648"})",
                            R"({"Type":"3","TypeOrigin":"x7"})", R"({"Type":true})"}) {
        // Caught by hand because the message is checked as well as the type; an exception of
        // another type leaves the test body and fails it.
        try {
            ReadECGType(proc, Bytes(bad));
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ConvertError& e) {
            EXPECT_NE(std::string(e.what()).find("is an invalid integer"), std::string::npos) << e.what();
        }
    }
}

// ---- exception report -------------------------------------------------------------

TEST(ProcessorUtilities, ExceptionReportText) {
    const std::string header = "Program exception! \nStacktrace:\n\n";

    const std::runtime_error plain("boom");
    const std::string a = ExceptionReportText(&plain);
    // With position 0, rfind can match only at the very start, so this is a prefix test. The stack
    // trace behind the prefix differs from run to run and is not compared.
    ASSERT_EQ(a.rfind(header + "Exception class: std::runtime_error\nMessage: boom\n", 0), 0u) << a;

    const RangeError range("index 13 outside 1..12");
    const std::string b = ExceptionReportText(&range);
    EXPECT_EQ(b.rfind(header + "Exception class: ecg::RangeError\nMessage: index 13 outside 1..12\n", 0), 0u) << b;

    // Without an exception only the address and the frames follow the head;
    // the frames are the current call stack, one per line.
    const std::string c = ExceptionReportText(nullptr);
    ASSERT_EQ(c.rfind(header, 0), 0u);
    const std::string trace = c.substr(header.size());
    EXPECT_EQ(trace.find("Exception class: "), std::string::npos);
    // Two line ends are the least possible: one for the address and one for a single frame.
    EXPECT_GE(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
    EXPECT_NE(trace.front(), '\n');
}

// ---- notice text ------------------------------------------------------------------------

namespace {

// Stands in for the Java heap: a single array, replaced by each call of FakeNewByteArray.
std::vector<jbyte> g_java_array;
int g_new_array_calls = 0;

// The handle returned is the address of the global vector in disguise. Only FakeSetByteArrayRegion
// may turn it back; it is no real Java reference.
jbyteArray FakeNewByteArray(JNIEnv*, jsize n) {
    ++g_new_array_calls;
    g_java_array.assign(static_cast<std::size_t>(n), 0);
    return reinterpret_cast<jbyteArray>(&g_java_array);
}

// at() checks the index, so a region reaching past the allocated length throws and fails the test
// instead of overwriting memory.
void FakeSetByteArrayRegion(JNIEnv*, jbyteArray array, jsize start, jsize n, const jbyte* bytes) {
    auto* target = reinterpret_cast<std::vector<jbyte>*>(array);
    for (jsize i = 0; i < n; ++i) target->at(static_cast<std::size_t>(start + i)) = bytes[i];
}

jbyteArray FailingNewByteArray(JNIEnv*, jsize) { return nullptr; }

}  // namespace

TEST(ProcessorUtilities, AboutTextIsTheBase64OfTheNotice) {
    const std::string notice = AboutNoticeText();
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find('\n'), std::string::npos);  // one line
    EXPECT_EQ(TEncDecHelper::DecodeToString(AboutNoticeBase64()), notice);

    // The table starts with null pointers and only two entries are filled, so GetAboutText can
    // call no other JNI function here without crashing. A new JNI call in it needs a fake of its
    // own.
    JNINativeInterface_ table{};
    table.NewByteArray = &FakeNewByteArray;
    table.SetByteArrayRegion = &FakeSetByteArrayRegion;
    JNIEnv env{};
    env.functions = &table;
    ASSERT_NE(GetAboutText(&env), nullptr);
    EXPECT_EQ(g_new_array_calls, 1);
    EXPECT_EQ(std::string(g_java_array.begin(), g_java_array.end()), AboutNoticeBase64());

    table.NewByteArray = &FailingNewByteArray;  // out of Java memory: null, nothing written
    EXPECT_EQ(GetAboutText(&env), nullptr);
}

// ---- folder removal ----------------------------------------------------------------------------

namespace {

// Makes a folder refuse new and removed entries for the life of the object:
// write permission taken away for an ordinary user, the immutable attribute
// for the superuser (who ignores permissions).  pinned() is false where the
// file system offers neither.
class PinnedFolder {
public:
    // Success is judged by a probe and not by the return codes: if a new file can still be
    // created, the folder is not pinned and the probe is deleted again. O_EXCL makes sure that the
    // probe is a file created here.
    explicit PinnedFolder(const fs::path& dir) : dir_(dir) {
        if (::geteuid() != 0) {
            ::chmod(dir_.c_str(), 0555);
            chmod_ = true;
        } else {
            SetImmutable(true);
        }
        const fs::path probe = dir_ / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        pinned_ = fd < 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
    // Undoes just what the constructor did, so that the folder's entries can be deleted again once
    // the object is gone.
    ~PinnedFolder() {
        if (chmod_) ::chmod(dir_.c_str(), 0755);
        if (immutable_) SetImmutable(false);
    }
    bool pinned() const { return pinned_; }

private:
    // Reads the attributes first and changes one bit, so the folder's other attributes survive.
    // Where the file system lacks these calls nothing changes, immutable_ stays false and the
    // constructor's probe reports the folder as not pinned.
    void SetImmutable(bool on) {
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on) immutable_ = true;
        }
        ::close(fd);
    }

    fs::path dir_;
    bool chmod_ = false;
    bool immutable_ = false;
    bool pinned_ = false;
};

void Touch(const fs::path& p) { WriteFile(p, "x"); }

}  // namespace

TEST(DeleteDirectoryTree, RemovesFilesAndSubfolders) {
    ScopedWorkDir work;
    const fs::path root = work.path() / "exam";

    // One file and one empty subfolder, the folder removed as well.
    fs::create_directories(root / "empty");
    Touch(root / "a.dat");
    EXPECT_TRUE(DeleteDirectoryTree(root.string(), 0, true, true));
    EXPECT_FALSE(fs::exists(root));

    // A nested tree emptied, the folder itself kept.
    fs::create_directories(root / "x" / "y" / "z");
    Touch(root / "x" / "y" / "z" / "deep.dat");
    Touch(root / "x" / "mid.dat");
    Touch(root / ".hidden");
    // The path ends in a slash here and the second argument differs, neither of which may change
    // the outcome. Subfolders and the hidden file must go too; only the top folder stays.
    EXPECT_TRUE(DeleteDirectoryTree(root.string() + "/", 7, false, false));
    ASSERT_TRUE(fs::is_directory(root));
    EXPECT_TRUE(fs::is_empty(root));

    // An empty folder: true, with and without removal.
    EXPECT_TRUE(DeleteDirectoryTree(root.string(), 0, true, false));
    EXPECT_TRUE(fs::exists(root));
    EXPECT_TRUE(DeleteDirectoryTree(root.string(), 0, true, true));
    EXPECT_FALSE(fs::exists(root));

    // A folder that does not exist, an empty name, a plain file.
    EXPECT_FALSE(DeleteDirectoryTree(root.string(), 0, true, true));
    EXPECT_FALSE(DeleteDirectoryTree("", 0, true, true));
    Touch(work.path() / "plain.dat");
    EXPECT_FALSE(DeleteDirectoryTree((work.path() / "plain.dat").string(), 0, true, true));
    EXPECT_TRUE(fs::exists(work.path() / "plain.dat"));
}

TEST(DeleteDirectoryTree, SymbolicLinksAreRemovedNeverFollowed) {
    ScopedWorkDir work;
    const fs::path root = work.path() / "exam";
    const fs::path outside = work.path() / "archive";
    fs::create_directories(outside / "inner");
    Touch(outside / "precious.dat");
    Touch(outside / "inner" / "more.dat");
    Touch(work.path() / "lonely.dat");

    // Links to a folder lie at the top and one level down, beside a link to a file and one to
    // nothing. The dangling link has to be removed as an entry in its own right, since a test that
    // follows it would find no file.
    fs::create_directories(root / "sub");
    fs::create_directory_symlink(outside, root / "link_to_folder");
    fs::create_directory_symlink(outside, root / "sub" / "nested_link");
    fs::create_symlink(work.path() / "lonely.dat", root / "link_to_file");
    fs::create_symlink(work.path() / "nowhere", root / "dangling");

    EXPECT_TRUE(DeleteDirectoryTree(root.string(), 0, true, true));
    // symlink_status looks at the entry itself, so even a leftover link under this name would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_TRUE(fs::exists(outside / "precious.dat"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "more.dat"));
    EXPECT_TRUE(fs::exists(work.path() / "lonely.dat"));

    // A folder named through a link is not entered at all: the link's
    // target keeps its content and the link stays.
    const fs::path named_link = work.path() / "exam_link";
    fs::create_directory_symlink(outside, named_link);
    // A trailing slash makes the system resolve the link, so "exam_link/" looks like a real folder
    // to a plain check. All three spellings must be refused.
    for (const std::string& name : {named_link.string(), named_link.string() + "/", named_link.string() + "//"}) {
        EXPECT_FALSE(DeleteDirectoryTree(name, 0, false, true)) << name;
        EXPECT_TRUE(fs::is_symlink(named_link));
        EXPECT_TRUE(fs::exists(outside / "precious.dat"));
        EXPECT_TRUE(fs::exists(outside / "inner" / "more.dat"));
    }
}

// The outcomes rest on entries being handled in name order: a.dat, b_locked, c.dat, z_locked.
// Without the stop switch the result is that of the last deletion: with b_locked, c.dat follows
// and gives true although pinned.dat remains, while z_locked comes last and gives false. Asking
// for the folder's removal adds one more deletion, which fails because b_locked still fills the
// folder.
TEST(DeleteDirectoryTree, FailedDeletionAndTheStopSwitch) {
    struct Case {
        const char* locked;  // subfolder whose file cannot be deleted
        bool stop_on_error;
        bool remove_folder;
        bool result;
        bool last_file_left;  // "c.dat", listed after "b_locked"
    } cases[] = {
        {"b_locked", true, true, false, true},    // stops at the failure, folder stays
        {"b_locked", true, false, false, true},
        {"b_locked", false, true, false, false},  // goes on; the folder cannot be removed
        {"b_locked", false, false, true, false},  // the last deletion ("c.dat") succeeded
        {"z_locked", false, false, false, false}, // the last deletion failed
    };
    for (const auto& c : cases) {
        // A fresh directory for each case, since the locked subfolder outlives the deletion.
        ScopedWorkDir work;
        const fs::path root = work.path() / "exam";
        fs::create_directories(root / c.locked);
        Touch(root / "a.dat");
        Touch(root / "c.dat");
        Touch(root / c.locked / "pinned.dat");
        bool result;
        {
            // The pin lives only for this block, so the folder is writable again before the checks
            // and before work is destroyed. A skip leaves the whole test, remaining cases
            // included, and releases the pin on the way out.
            PinnedFolder pin(root / c.locked);
            if (!pin.pinned()) GTEST_SKIP() << "no way to make a folder refuse deletions here";
            result = DeleteDirectoryTree(root.string(), 0, c.stop_on_error, c.remove_folder);
        }
        SCOPED_TRACE(std::string(c.locked) + (c.stop_on_error ? " stop" : " go on") +
                     (c.remove_folder ? " remove" : " keep"));
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(fs::exists(root / "a.dat"));
        EXPECT_EQ(fs::exists(root / "c.dat"), c.last_file_left);
        EXPECT_TRUE(fs::exists(root / c.locked / "pinned.dat"));
    }
}

// ---- exam folder identity -----------------------------------------------------------------------

TEST(ProcessorUtilities, IsSameExamFolder) {
    ScopedWorkDir work;
    TCGMProcessor proc;
    proc.PathSeparator = "/";
    proc.ExamObjectId = 42;
    // This moment has the stamp 070624100509, which DB_Path must equal; the row ending in 08 is
    // one second off.
    proc.ExamDateTime = At(2024, 6, 7, 10, 5, 9);
    const std::string folder = (work.path() / "exam").string();
    fs::create_directories(folder);

    // Section and key names ignore case, blanks around names and values are dropped, and CRLF line
    // ends, a UTF-8 byte order mark, quotes and a plus sign are accepted. Both keys must stand in
    // [DB] itself: [DB2] is another section.
    struct Case { const char* ini; bool same; } cases[] = {
        {"[DB]\nObjectID=42\nDB_Path=070624100509\n", true},
        {"[db]\r\n  objectid = 42 \r\n\tdb_path = 070624100509\r\n", true},
        {"\xEF\xBB\xBF; exam folder\n[Patient]\nName=X\n[DB]\nDB_Path=\"070624100509\"\nObjectID=+42", true},
        {"[DB]\nObjectID=43\nDB_Path=070624100509\n", false},
        {"[DB]\nObjectID=42\nDB_Path=070624100508\n", false},
        {"[DB]\nObjectID=42\n", false},                                  // DB_Path empty by default
        {"[Other]\nObjectID=42\nDB_Path=070624100509\n[DB]\n", false},  // keys of another section
        {"[DB]\nObjectID=42\n[DB2]\nDB_Path=070624100509\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        WriteFile(fs::path(folder) / "Pacient.dta", c.ini);
        EXPECT_EQ(IsSameExamFolder(proc, folder), c.same) << c.ini;
    }

    // "ObjectID" that is not an integer reads as 0.
    proc.ExamObjectId = 0;
    WriteFile(fs::path(folder) / "Pacient.dta", "[DB]\nObjectID=4x2\nDB_Path=070624100509\n");
    EXPECT_TRUE(IsSameExamFolder(proc, folder));
    WriteFile(fs::path(folder) / "Pacient.dta", "[DB]\nDB_Path=070624100509\n");
    EXPECT_TRUE(IsSameExamFolder(proc, folder));

    // Without the file every key takes its default: never the same exam.
    fs::remove(fs::path(folder) / "Pacient.dta");
    // The exam ID is still 0 and so agrees with the default; the answer is false only because
    // there is no DB_Path to match the stamp.
    EXPECT_FALSE(IsSameExamFolder(proc, folder));
}
