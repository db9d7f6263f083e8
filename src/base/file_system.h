// The few file-system operations the library needs: the current directory,
// which anchors the log, the decision tables and the work files, and the
// writing of a whole file.
//
// The working folder may be shared with other users, who can plant a link
// under any name the library writes.  So every file the library writes is
// opened without following a link in its last component (O_NOFOLLOW), a
// folder it writes into is opened the same way, and a name that already
// exists is written only when it is a regular file of the process's own
// user with a single link (a hard link planted by someone else counts too).
// A mode is given only to a file the library creates, at its creation; an
// existing file keeps its permissions.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace ecg {

// The current directory of the process, without a trailing "/".  A directory
// that cannot be read is a std::runtime_error.
std::string CurrentDirectory();

// Creates the file empty (0666 less the umask) when the name does not exist,
// never through a link; an existing file is left as it is.  True when a
// regular file, not a link, exists under the name afterwards.
bool EnsureFileExists(const std::string& path);

// Who may read a file that WriteWholeFile creates.
enum class FileAccess {
    Shared,     // 0666 less the umask
    OwnerOnly,  // the owner alone (0600)
};

// Refusals of WriteWholeFile besides the errno of a failing system call.
inline constexpr int kLinkRefused = -1;        // the name is a symbolic link
inline constexpr int kNotOwnPlainFile = -2;    // not a regular file of this user with one link

// Replaces the content of the file `name` in the folder `folder_fd` (an open
// folder, or AT_FDCWD for the current directory, `name` then being any
// path), creating the file with the permissions of `access` when missing.
// 0 on success, else kLinkRefused, kNotOwnPlainFile or the errno of the
// failing step.  A file whose write fails (a full disk) is removed: no
// partial content is left under the name.
int WriteWholeFileAt(int folder_fd, const std::string& name, std::string_view bytes, FileAccess access);
int WriteWholeFile(const std::string& path, std::string_view bytes, FileAccess access);

// Reads the whole file `name` of the folder `folder_fd` into `bytes`, never
// through a link and only when it is a regular file of this user with one
// link.  0 on success, else kLinkRefused, kNotOwnPlainFile or the errno of
// the failing step (ENOENT: no such name).
int ReadWholeFileAt(int folder_fd, const std::string& name, std::string& bytes);

// The reason of a WriteWholeFile or ReadWholeFileAt result, for a log line or a message.
std::string FileResultText(int result);

// An open file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Opens the file `name` of the folder `folder_fd` for reading and appending
// (O_APPEND), creating it empty with the permissions of `access` when
// missing; an existing name is opened only as a regular file of this user
// with one link, never through a link.  0 on success, `file` then holding
// it, else kLinkRefused, kNotOwnPlainFile or the errno of the failing step.
int OpenForAppendAt(int folder_fd, const std::string& name, FileAccess access, FileDescriptor& file);

// Opens the folder `path`, creating it with `mode` (less the umask) when
// missing; its parent must exist.  The folder is never reached through a
// link in its last component: a link, or a name that is not a folder, is
// refused.  On failure the descriptor is invalid and `why` says what failed.
FileDescriptor OpenOrCreateFolder(const std::string& path, mode_t mode, std::string& why);

}  // namespace ecg
