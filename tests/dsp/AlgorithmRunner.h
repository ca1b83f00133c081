#pragma once

#include <Eigen/Core>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// Drives an effect Algorithm directly, block by block, the way the effect template does
// (snap on the first block only), for measurements without the graph's output fade.
namespace algorithmrunner
{
using Frame = Eigen::Array<float, 2, 1>;

struct Stereo
{
    explicit Stereo (std::size_t n = 0, float value = 0.0f) : left (n, value), right (n, value) {}
    Stereo (std::vector<float> l, std::vector<float> r) : left (std::move (l)), right (std::move (r)) {}
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
    const std::vector<float>& channel (int c) const { return c == 0 ? left : right; }
};

inline Stereo mono (const std::vector<float>& x) { return { x, x }; }

// `update (firstFrame, record)` runs before each block and may change the record.
template <typename Algorithm, typename Parameters, typename Meters>
Stereo run (Algorithm& algorithm, Parameters& parameters, Meters& meters, const Stereo& input, bool snapFirst = true,
            int blockSize = 128, const std::function<void (int, Parameters&)>& update = {})
{
    const auto total = static_cast<int> (input.size());
    std::vector<Frame> in ((std::size_t) blockSize), out ((std::size_t) blockSize);
    Stereo output (input.size());
    for (int pos = 0; pos < total; pos += blockSize)
    {
        const int n = std::min (blockSize, total - pos);
        if (update)
            update (pos, parameters);
        for (int i = 0; i < n; ++i)
            in[(std::size_t) i] = Frame (input.left[(std::size_t) (pos + i)], input.right[(std::size_t) (pos + i)]);
        const Frame* inputs[] = { in.data() };
        Frame* outputs[] = { out.data() };
        algorithm.process (parameters, meters, n, inputs, outputs, nullptr, snapFirst && pos == 0);
        for (int i = 0; i < n; ++i)
        {
            output.left[(std::size_t) (pos + i)] = out[(std::size_t) i] (0);
            output.right[(std::size_t) (pos + i)] = out[(std::size_t) i] (1);
        }
    }
    return output;
}
} // namespace algorithmrunner
