#include "pages/main/TutorialManager.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

namespace
{
constexpr int bubbleWidth = 260;
constexpr float textWidth = 216.0f;
constexpr float bubbleFontHeight = 14.0f;
} // namespace

//==============================================================================
void TutorialManager::StyledCheckbox::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && getLocalBounds().contains (e.getPosition()))
    {
        ticked = ! ticked;
        repaint();
    }
}

void TutorialManager::StyledCheckbox::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int side = juce::jmin (12, W);
    const auto colour = findColour (VelnorColourIds::foregroundColourId).withAlpha (static_cast<juce::uint8> (0xe6));
    g.setColour (colour);

    const juce::Rectangle<float> box (static_cast<float> (side) / 2.0f - 6.0f, static_cast<float> (H) / 2.0f - 6.0f, 12.0f, 12.0f);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    if (ticked)
    {
        const auto c = box.getCentre();
        juce::Path tick;
        tick.startNewSubPath (c.x - 3.5f, c.y);
        tick.lineTo (box.getX() + 4.95f, box.getY() + 9.5f);
        tick.lineTo (box.getX() + 9.5f, box.getY() + 2.5f);
        g.strokePath (tick, ControlDrawing::stroke (1.5f));
    }

    const int x = side + juce::jmin (5, W - side);
    g.setFont (juce::Font (13.0f));
    g.drawText (text, x, 0, W - x, H, juce::Justification::centredLeft, true);
}

//==============================================================================
juce::TextLayout TutorialManager::Bubble::layoutText (const juce::String& text, float width)
{
    juce::AttributedString attributed (text);
    attributed.setFont (juce::Font (bubbleFontHeight));
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

void TutorialManager::Bubble::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int cw = juce::jmax (W - 24, 20) - 20;
    const int ch = juce::jmax (H - 24, 20) - 20;
    const int bh = juce::jmin (ch, 20);
    const int y = 22 + ch - bh;

    const int nw = juce::jmin (cw, 75);
    nextButton.setBounds (22 + cw - nw, y, nw, bh);

    const int rest = cw - nw;
    const int g = rest - juce::jmin (rest, 10);
    const int ew = juce::jmin (g, 50);
    exitButton.setBounds (22 + g - ew, y, ew, bh);
    runAgainBox.setBounds (22, y, juce::jmin (rest, 90), bh);

    textArea = { 22, 22, cw, ch - bh };
}

juce::Path TutorialManager::Bubble::makeShape() const
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    juce::Path box;
    box.addRoundedRectangle (12.0f, 12.0f, juce::jmax (W - 24.0f, 0.0f), juce::jmax (H - 24.0f, 0.0f), 6.0f);

    if (! hasTarget)
        return box;

    const bool hasArrow = arrowTarget != juce::Point<float>();
    const auto tip = hasArrow ? juce::Point<float> (juce::jlimit (0.0f, W, arrowTarget.x), juce::jlimit (0.0f, H, arrowTarget.y))
                              : box.getBounds().getCentre();

    const float L = box.getLength();
    juce::Point<float> nearest;
    const float d = box.getNearestPoint (tip, nearest);
    const float a = juce::jmax (0.0f, d - 8.0f);
    const float b = juce::jmin (d + 8.0f, L);

    juce::Path shape;
    shape.startNewSubPath (box.getPointAlongPath (a));
    shape.lineTo (tip);
    shape.lineTo (box.getPointAlongPath (b));

    auto follow = [&] (float from, float to)
    {
        for (float s = from + 3.0f; s < to; s += 3.0f)
            shape.lineTo (box.getPointAlongPath (s));
        shape.lineTo (box.getPointAlongPath (to));
    };

    follow (b, L);
    follow (0.0f, a);
    shape.closeSubPath();
    return shape;
}

void TutorialManager::Bubble::paint (juce::Graphics& g)
{
    const auto shape = makeShape();
    g.setColour (findColour (VelnorColourIds::backgroundColourId).withAlpha (static_cast<juce::uint8> (0xe6)));
    g.fillPath (shape);
    g.setColour (findColour (VelnorColourIds::foregroundColourId).withAlpha (static_cast<juce::uint8> (0xe6)));
    g.strokePath (shape, ControlDrawing::stroke (1.0f));

    juce::AttributedString attributed (text);
    attributed.setFont (juce::Font (bubbleFontHeight));
    attributed.setColour (findColour (VelnorColourIds::textColourId));
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (attributed, static_cast<float> (textArea.getWidth()));
    layout.draw (g, textArea.toFloat());
}

void TutorialManager::Bubble::buttonClicked (juce::Button* button)
{
    // Copied first: the call may delete this bubble and its members.
    if (button == &nextButton && onNext)
    {
        auto next = onNext;
        next();
    }
    else if (button == &exitButton && onExit)
    {
        auto exit = onExit;
        exit();
    }
}

//==============================================================================
TutorialManager::Overlay::Overlay()
{
    setInterceptsMouseClicks (false, true);
}

void TutorialManager::Overlay::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::backgroundColourId).withAlpha (static_cast<juce::uint8> (0x26)));
}

bool TutorialManager::Overlay::hitTest (int x, int y)
{
    return bubble != nullptr && bubble->getBounds().contains (x, y);
}

//==============================================================================
TutorialManager::TutorialManager (juce::Component& parentComponent) : parent (parentComponent) {}

TutorialManager::~TutorialManager()
{
    stopTimer();
    stop (false);
    overlay.reset();
}

void TutorialManager::addStep (const juce::String& text)
{
    steps.push_back ({ text, {}, true, {} });
}

void TutorialManager::addStep (const juce::String& text, juce::Component* target)
{
    juce::Component::SafePointer<juce::Component> safeTarget (target);
    auto* parentComponent = &parent;
    steps.push_back ({ text, [safeTarget, parentComponent]() -> juce::Rectangle<int>
                       {
                           if (safeTarget == nullptr)
                               return {};
                           return parentComponent->getLocalArea (safeTarget.getComponent(), safeTarget->getLocalBounds());
                       },
                       false, {} });
}

void TutorialManager::addStep (const juce::String& text, std::function<juce::Rectangle<int>()> area)
{
    steps.push_back ({ text, std::move (area), false, {} });
}

bool TutorialManager::parentReady() const
{
    // The parent's own flag and size, and its ancestors' flags too: a page that is visible
    // inside a hidden container (a preview on a page not shown) must not run its tour.
    if (parent.getWidth() < 50 || parent.getHeight() < 50)
        return false;

    for (auto* c = &parent; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}

bool TutorialManager::clicksReachParent() const
{
    // The bubble lies inside the parent: a component from the parent up that takes clicks
    // neither itself nor for its children cuts it off.
    for (auto* c = &parent; c != nullptr; c = c->getParentComponent())
    {
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        if (! self && ! children)
            return false;
    }

    return true;
}

void TutorialManager::startWhenVisible (bool automatic)
{
    if (steps.empty() || currentStep >= 0 || waiting)
        return;

    if (automatic && shouldStart && ! shouldStart())
        return;

    // A bubble that no click can reach could never be left (a page shown as a preview).
    if (! clicksReachParent())
        return;

    if (parentReady())
    {
        start();
    }
    else
    {
        waiting = true;
        startTimer (50);
    }
}

void TutorialManager::timerCallback()
{
    // Put meanwhile where clicks cannot reach it: the pending start is dropped.
    if (! clicksReachParent())
    {
        stopTimer();
        waiting = false;
        return;
    }

    if (parentReady())
    {
        stopTimer();
        waiting = false;
        start();
    }
}

void TutorialManager::start()
{
    overlay = std::make_unique<Overlay>();
    parent.addAndMakeVisible (*overlay);
    overlay->toFront (false);
    overlay->setBounds (0, 0, parent.getWidth(), parent.getHeight());
    showStep (0);
}

void TutorialManager::showStep (int index)
{
    const int count = static_cast<int> (steps.size());

    if (index < 0 || index >= count)
    {
        const bool runAgain = overlay != nullptr && overlay->bubble != nullptr && overlay->bubble->runAgainBox.ticked;
        if (onFinished)
            onFinished (runAgain);
        stop (false);
        return;
    }

    currentStep = index;
    // A copy: the hook may change the steps it belongs to.
    if (auto onShow = steps[static_cast<size_t> (index)].onShow)
        onShow();

    const auto& step = steps[static_cast<size_t> (index)];

    if (overlay == nullptr)
        return;

    auto bubble = std::make_unique<Bubble>();
    bubble->onNext = [this] { showStep (currentStep + 1); };
    bubble->onExit = [this] { stop (true); };
    bubble->text = step.text;
    bubble->isLast = index + 1 == count;
    bubble->hasTarget = ! step.untargeted;

    bubble->nextButton.setButtonText ("Next " + juce::String (index + 1) + "/" + juce::String (count));
    bubble->addAndMakeVisible (bubble->nextButton);
    bubble->nextButton.addListener (bubble.get());

    if (bubble->isLast)
    {
        bubble->runAgainBox.text = "Run Again";
        bubble->runAgainBox.ticked = false;
        bubble->addAndMakeVisible (bubble->runAgainBox);
    }
    else
    {
        bubble->exitButton.setButtonText ("Exit");
        bubble->addAndMakeVisible (bubble->exitButton);
        bubble->exitButton.addListener (bubble.get());
    }

    const auto layout = Bubble::layoutText (step.text, textWidth);
    const int height = juce::jmax (90, static_cast<int> (std::ceil (layout.getHeight() + 74.0f)));
    bubble->setSize (bubbleWidth, height);

    overlay->bubble = std::move (bubble);
    auto& b = *overlay->bubble;
    overlay->addAndMakeVisible (b);

    const int parentWidth = parent.getWidth();
    const int parentHeight = parent.getHeight();

    if (step.untargeted)
    {
        b.setTopLeftPosition (parentWidth / 2 - b.getWidth() / 2, parentHeight / 2 - b.getHeight() / 2);
        return;
    }

    const auto r = step.bounds ? step.bounds() : juce::Rectangle<int>();
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    const int x = r.getX() < 0 ? 0 : juce::jmin (r.getX(), parentWidth - b.getWidth());
    const int y = r.getY() - b.getHeight() >= 0 ? r.getY() - b.getHeight() : r.getBottom() + 8;
    b.setTopLeftPosition (x, y);

    const juce::Point<float> centre (static_cast<float> (r.getX() + r.getWidth() / 2), static_cast<float> (r.getY() + r.getHeight() / 2));
    b.arrowTarget = centre - b.getPosition().toFloat();
    b.repaint();
}

void TutorialManager::stop (bool notify)
{
    stopTimer();
    waiting = false;

    if (notify && onFinished)
        onFinished (false);

    if (overlay != nullptr)
    {
        overlay->setVisible (false);
        overlay->setInterceptsMouseClicks (false, false);
        overlay.reset();
    }

    currentStep = -1;
}

void TutorialManager::buttonClicked (juce::Button*)
{
    showStep (currentStep + 1);
}
