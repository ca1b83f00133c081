#pragma once

#include <Eigen/Core>

#include <algorithm>
#include <limits>

// Echo times shared by the two echo mappers and the diffusion mapper, so that the
// diffusion stage can delay its output by the shortest echo time (at most 150 ms) while
// both echo lines are shortened by the same amount. One per processor; touched only on
// the audio thread, in graph order within one pull, so it needs no lock.
struct EchoTimeExchange
{
    using Times = Eigen::Array<float, 2, 1>;

    static constexpr float noEchoReported = std::numeric_limits<float>::max();
    static constexpr float longestAlignmentMs = 150.0f;

    Times firstEchoMs = Times::Zero();
    Times repeatEchoMs = Times::Zero();
    Times firstLineMs = Times::Zero();
    Times repeatLineMs = Times::Zero();
    float shortestEchoMs = noEchoReported;

    // Echo callbacks: record the times (less the node's latency, never below 0) and
    // return the line times of the latest diffusion refresh.
    Times reportFirstEcho (const Times& echoMs, float latencyMs) noexcept
    {
        return report (firstEchoMs, firstLineMs, echoMs, latencyMs);
    }

    Times reportRepeatEcho (const Times& echoMs, float latencyMs) noexcept
    {
        return report (repeatEchoMs, repeatLineMs, echoMs, latencyMs);
    }

    // Diffusion refresh: takes the alignment delay m from the times reported since the
    // previous refresh, shortens both lines by it and starts a new round. Returns m.
    float consumeAlignment() noexcept
    {
        const float m = std::min (shortestEchoMs, longestAlignmentMs);
        firstLineMs = firstEchoMs - m;
        repeatLineMs = repeatEchoMs - m;
        shortestEchoMs = noEchoReported;
        return m;
    }

private:
    Times report (Times& echo, const Times& line, const Times& echoMs, float latencyMs) noexcept
    {
        echo = (echoMs - latencyMs).max (0.0f);
        shortestEchoMs = std::min (shortestEchoMs, std::min (echoMs[1], echoMs[0]));
        return line;
    }
};
