#pragma once

#include <functional>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs check where file permissions hold: in a forked child that gives up root rights when
// the tests run as root (root writes into read-only folders), else directly. The child only
// reports whether check returned true.
inline bool runWithFilePermissions (const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();

    const auto child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        const bool dropped = ::setgid (65534) == 0 && ::setuid (65534) == 0;
        ::_exit (dropped && check() ? 0 : 1);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// Runs check in a forked child whose files cannot grow beyond maxBytes, as on a full disk:
// a longer write fails (the signal for it is ignored) while creating and removing files
// still works. The child only reports whether check returned true.
inline bool runWithFileSizeLimit (rlim_t maxBytes, const std::function<bool()>& check)
{
    const auto child = ::fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { maxBytes, maxBytes };
        const bool limited = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
        ::_exit (limited && check() ? 0 : 1);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
