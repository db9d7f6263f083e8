// Cases that need file modes to bind the process: a file nobody may read, a
// folder nobody may write.  Root passes over modes, so in a run as root such
// a case runs in a child process that has given root up for an unprivileged
// user.
#pragma once

#include <filesystem>
#include <functional>

namespace ecg::test {

// Runs `test_case` with file modes binding it, given the working folder it
// is to use.  In a process that is not root's: here, in `work` (the test's
// own working folder).  In a run as root: in a child process that has given root up for the user
// "nobody" (uid and gid 65534 where the user database has no such name), in
// a fresh working folder of that user made current (root's folders are
// closed to it), with a log object made anew there when the process had one;
// the child's failures are failures of the test here, with their file and
// line, and so is a child that ends before the case returns (a crash, an
// exit).  Where no such user exists the case does not run and the test is
// marked skipped, saying so.
void RunWithFileModesBinding(const std::filesystem::path& work,
                             const std::function<void(const std::filesystem::path& work)>& test_case);

}  // namespace ecg::test
