#include "presets/FactorySyncLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <system_error>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

FactorySyncLock::FactorySyncLock (juce::File lockFile)
    : file (std::move (lockFile))
{
}

FactorySyncLock::~FactorySyncLock()
{
    exit();
}

#if JUCE_WINDOWS

// A named kernel mutex: no file that another user could plant.
FactorySyncLock::Result FactorySyncLock::enter (int timeoutMs, const std::atomic<bool>* stop)
{
    exit();
    named = std::make_unique<juce::InterProcessLock> (file.getFileName());
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);
    bool stopped = false;
    while (! (held = named->enter (10)))
    {
        if ((stopped = (stop != nullptr && stop->load())))
            break;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            break;
    }
    if (! held)
        named.reset();
    return held ? Result::acquired : (stopped ? Result::stopped : Result::timedOut);
}

void FactorySyncLock::exit()
{
    if (held)
        named->exit();
    held = false;
    named.reset();
}

bool FactorySyncLock::isHeld() const noexcept
{
    return held;
}

#else

FactorySyncLock::Result FactorySyncLock::enter (int timeoutMs, const std::atomic<bool>* stop)
{
    exit();
    error = {};

    // O_NOFOLLOW: a link planted at the lock's name is refused rather than followed.
    handle = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
    {
        error = std::generic_category().message (errno);
        return Result::unavailable;
    }

    struct stat info {};
    if (::fstat (handle, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = "not a regular file";
        ::close (handle);
        handle = -1;
        return Result::unavailable;
    }

    // flock() locks belong to the open file, so two threads of one process exclude each
    // other as two processes do.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
            return Result::acquired;

        const auto failure = errno;
        if (failure != EWOULDBLOCK && failure != EINTR)
        {
            error = std::generic_category().message (failure);
            ::close (handle);
            handle = -1;
            return Result::unavailable;
        }

        const bool stopped = stop != nullptr && stop->load();
        if (stopped || juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            ::close (handle);
            handle = -1;
            return stopped ? Result::stopped : Result::timedOut;
        }

        juce::Thread::sleep (10);
    }
}

void FactorySyncLock::exit()
{
    if (handle >= 0)
    {
        ::flock (handle, LOCK_UN);
        ::close (handle);
    }
    handle = -1;
}

bool FactorySyncLock::isHeld() const noexcept
{
    return handle >= 0;
}

#endif
