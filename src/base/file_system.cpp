#include "base/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ecg {

std::string CurrentDirectory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    if (ec) throw std::runtime_error("cannot read the current directory: " + ec.message());
    return p.string();
}

bool EnsureFileExists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    return ::stat(path.c_str(), &st) == 0;
}

int WriteWholeFile(const std::string& path, std::string_view bytes, FileAccess access) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    // Written over in place and cut to its new length afterwards: a file
    // truncated to nothing and written again makes the file system flush it
    // at its close (the log is written whole after every line).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    if (access == FileAccess::OwnerOnly) ::fchmod(fd, mode);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return err;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    ::close(fd);
    return 0;
}

}  // namespace ecg
