/*
 * Runs a callback with file permissions in force. When not root it runs directly; otherwise it
 * runs in a forked child that drops its groups and ids to 65534 and passes the callback's result
 * back as its exit status.
 */
#include "Privileges.h"

#include <cerrno>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv {

int runWithoutPrivileges(const std::function<int()> &attempt)
{
    if (::geteuid() != 0)
        return attempt();
    const pid_t child = ::fork();
    if (child < 0)
        return kCannotDropPrivileges;
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0 || ::geteuid() != kNobody)
            ::_exit(kCannotDropPrivileges);
        // _exit: the child must not run the parent's exit handlers.
        ::_exit(attempt());
    }
    int status = 0;
    // Retried when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return kAbnormalEnd;
    }
    // Only exit codes 0–255 survive; a child ended by a signal gives kAbnormalEnd.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kAbnormalEnd;
}

} // namespace testenv
