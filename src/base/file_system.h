// The few file-system operations the library needs: the current directory,
// which anchors the log, the decision tables and the work files, and the
// writing of a whole file.
#pragma once

#include <string>
#include <string_view>

namespace ecg {

// The current directory of the process, without a trailing "/".  A directory
// that cannot be read is a std::runtime_error.
std::string CurrentDirectory();

// Creates the file empty when it does not exist; an existing file is left as
// it is.  True when the file exists afterwards.
bool EnsureFileExists(const std::string& path);

// Who may read a file that WriteWholeFile writes.
enum class FileAccess {
    Shared,     // a new file 0666 less the umask; an existing file keeps its permissions
    OwnerOnly,  // the owner alone (0600), an existing file included
};

// Replaces the file's content by `bytes`, creating the file when missing.
// 0 on success, else the errno of the failing step.
int WriteWholeFile(const std::string& path, std::string_view bytes, FileAccess access);

}  // namespace ecg
