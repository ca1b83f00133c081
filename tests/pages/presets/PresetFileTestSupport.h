#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#if ! JUCE_WINDOWS
 #include <sys/wait.h>
 #include <unistd.h>
#endif

// Runs check where file permissions hold: in a child process that gives up root rights when
// the tests run as root (root writes into read-only folders), else directly. The child only
// reports whether check returned true.
inline bool runWithFilePermissions (const std::function<bool()>& check)
{
#if JUCE_WINDOWS
    return check();
#else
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
#endif
}
