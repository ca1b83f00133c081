#include "ui/SharedTooltipWindow.h"

namespace
{
juce::SpinLock holderLock;
std::weak_ptr<juce::TooltipWindow> holder;
} // namespace

std::shared_ptr<juce::TooltipWindow> SharedTooltipWindow::acquire()
{
    const juce::SpinLock::ScopedLockType lock (holderLock);

    if (auto existing = holder.lock())
        return existing;

    auto created = std::make_shared<juce::TooltipWindow> (nullptr);
    holder = created;
    return created;
}
