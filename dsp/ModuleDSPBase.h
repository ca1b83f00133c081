#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vlx
{
// Polymorphic root of every single-sample DSP module. `update` is the
// control-rate refresh of derived tables; modules without any keep the no-op.
class ModuleDSPBaseClass
{
public:
    virtual void update() {}
    virtual ~ModuleDSPBaseClass() = default;
};

// Shared layer of the concrete modules: N channels, sample rate, and the
// descriptive port/parameter tables (names, units, ranges). Processing reads
// only the concrete module's current values; the tables are filled once at
// construction, off the audio thread.
template <int N, typename Derived>
class ModuleDSPBase : public ModuleDSPBaseClass
{
    static_assert (N > 0, "a module has at least one channel");

public:
    static constexpr int numChannels = N;

    double getSampleRate() const noexcept { return sampleRate; }

    int getNumInputs() const noexcept { return static_cast<int> (inputNames.size()); }
    int getNumOutputs() const noexcept { return static_cast<int> (outputNames.size()); }
    int getNumParameters() const noexcept { return static_cast<int> (parameterNames.size()); }

    const std::string& getInputName (int index) const { return inputNames.at (static_cast<std::size_t> (index)); }
    const std::string& getOutputName (int index) const { return outputNames.at (static_cast<std::size_t> (index)); }
    const std::string& getParameterName (int index) const { return parameterNames.at (static_cast<std::size_t> (index)); }
    const std::string& getParameterUnit (int index) const { return parameterUnits.at (static_cast<std::size_t> (index)); }
    float getParameterMinimum (int index) const { return parameterMinimums.at (static_cast<std::size_t> (index)); }
    float getParameterMaximum (int index) const { return parameterMaximums.at (static_cast<std::size_t> (index)); }
    float getParameterDefault (int index) const { return parameterDefaults.at (static_cast<std::size_t> (index)); }

    // Index of a named parameter, or -1.
    int findParameter (const std::string& name) const noexcept
    {
        for (std::size_t i = 0; i < parameterNames.size(); ++i)
            if (parameterNames[i] == name)
                return static_cast<int> (i);
        return -1;
    }

protected:
    ModuleDSPBase() noexcept
    {
        static_assert (std::is_base_of_v<ModuleDSPBase, Derived>,
                       "Derived must be the concrete module deriving from ModuleDSPBase");
    }

    explicit ModuleDSPBase (double rate) noexcept : ModuleDSPBase()
    {
        sampleRate = rate;
    }

    Derived& derived() noexcept { return static_cast<Derived&> (*this); }
    const Derived& derived() const noexcept { return static_cast<const Derived&> (*this); }

    // Table builders; allocate, so construction time only.
    void addInput (std::string name) { inputNames.push_back (std::move (name)); }
    void addOutput (std::string name) { outputNames.push_back (std::move (name)); }

    void addParameter (std::string name, std::string unit, float minimum, float maximum, float defaultValue)
    {
        parameterNames.push_back (std::move (name));
        parameterUnits.push_back (std::move (unit));
        parameterMinimums.push_back (minimum);
        parameterMaximums.push_back (maximum);
        parameterDefaults.push_back (defaultValue);
    }

    double sampleRate = 48000.0;

    std::vector<std::string> inputNames, outputNames, parameterNames, parameterUnits;
    std::vector<float> parameterMinimums, parameterMaximums, parameterDefaults;
};
} // namespace vlx
