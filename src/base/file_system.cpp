#include "base/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ecg {
namespace {

// A name that exists may be written only as a regular file of the process's
// own user that no other name links to.
bool IsOwnPlainFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// The same for a file already opened by its name: the name may have been
// removed since, which leaves the file opened without a link.
bool IsOpenedOwnPlainFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink <= 1;
}

}  // namespace

std::string CurrentDirectory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) throw std::runtime_error("cannot read the current directory: " + ec.message());
    return p.string();
}

bool EnsureFileExists(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

namespace {

// Opens `name` of the folder with `flags`, creating it exclusively with
// `mode` when missing (the one moment a mode is given); an existing name is
// opened only as a regular file of this user with one link.  0 or a refusal
// or errno.
int OpenOwnFileAt(int folder_fd, const std::string& name, int flags, mode_t mode, FileDescriptor& file) {
    // A link of that name, dangling or not, makes the name exist.
    int fd = ::openat(folder_fd, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno != EEXIST) return errno;
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        if (S_ISLNK(st.st_mode)) return kLinkRefused;
        if (!IsOwnPlainFile(st)) return kNotOwnPlainFile;
        // Non-blocking, so that a pipe put there in the meantime cannot hold
        // the call; the file opened is checked again.
        fd = ::openat(folder_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return errno == ELOOP ? kLinkRefused : errno;
        if (::fstat(fd, &st) != 0 || !IsOpenedOwnPlainFile(st)) {
            ::close(fd);
            return kNotOwnPlainFile;
        }
    }
    file = FileDescriptor(fd);
    return 0;
}

// Writes all bytes at the file's position; 0 or the errno of the failing
// write (EIO for a write that takes nothing).
int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Removes `name` of the folder while it is still the file open as `fd`.
void RemoveIfSameFile(int folder_fd, const std::string& name, int fd) {
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0) return;
    if (::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) ::unlinkat(folder_fd, name.c_str(), 0);
}

}  // namespace

int WriteWholeFileAt(int folder_fd, const std::string& name, std::string_view bytes, FileAccess access) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    FileDescriptor file;
    if (const int result = OpenOwnFileAt(folder_fd, name, O_WRONLY, mode, file)) return result;
    // Written over in place and cut to its new length afterwards.  A write
    // that fails part way (a full disk) leaves no partial content under the
    // name: the file is removed.
    int result = WriteAll(file.get(), bytes);
    if (result == 0 && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) result = errno;
    if (result != 0) RemoveIfSameFile(folder_fd, name, file.get());
    return result;
}

int OpenForAppendAt(int folder_fd, const std::string& name, FileAccess access, FileDescriptor& file) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    return OpenOwnFileAt(folder_fd, name, O_RDWR | O_APPEND, mode, file);
}

int WriteWholeFile(const std::string& path, std::string_view bytes, FileAccess access) {
    return WriteWholeFileAt(AT_FDCWD, path, bytes, access);
}

int ReadWholeFileAt(int folder_fd, const std::string& name, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return kLinkRefused;
    if (!IsOwnPlainFile(st)) return kNotOwnPlainFile;
    const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? kLinkRefused : errno;
    FileDescriptor file(fd);
    if (::fstat(file.get(), &st) != 0 || !IsOwnPlainFile(st)) return kNotOwnPlainFile;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string FileResultText(int result) {
    switch (result) {
        case 0:
            return "written";
        case kLinkRefused:
            return "the name is a symbolic link, which is not followed";
        case kNotOwnPlainFile:
            return "the name is not a regular file of this user with a single link";
        default:
            return std::strerror(result);
    }
}

FileDescriptor OpenOrCreateFolder(const std::string& path, mode_t mode, std::string& why) {
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
        why = "cannot create the folder " + path + ": " + std::strerror(errno);
        return {};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return FileDescriptor(fd);
    const int err = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        why = path + " is a symbolic link, which is not followed";
    else if (err == ENOTDIR)
        why = path + " is not a folder";
    else
        why = "cannot open the folder " + path + ": " + std::strerror(err);
    return {};
}

}  // namespace ecg
