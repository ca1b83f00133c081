#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// An exclusive lock shared by every thread and process of one user that names the same
// lock file. On POSIX systems it is flock() on a file opened without following links (the
// lock goes when its holder exits, even by a crash); elsewhere the framework's named
// inter-process lock. Waits are bounded. Not itself thread-safe: one object per holder.
class FactorySyncLock
{
public:
    enum class Result { acquired, timedOut, stopped, unavailable };

    explicit FactorySyncLock (juce::File lockFile);
    ~FactorySyncLock();

    // Polls until the lock is had, timeoutMs has passed (timedOut) or `stop` turns true
    // (stopped, so a closing plug-in never waits out the time-out). unavailable: the lock file cannot
    // be opened (getError says why); no lock is held then.
    Result enter (int timeoutMs, const std::atomic<bool>* stop = nullptr);
    void exit();

    bool isHeld() const noexcept;
    juce::String getError() const { return error; }

    FactorySyncLock (const FactorySyncLock&) = delete;
    FactorySyncLock& operator= (const FactorySyncLock&) = delete;

private:
    juce::File file;
    juce::String error;
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> named;
    bool held = false;
   #else
    int handle = -1;
   #endif
};
