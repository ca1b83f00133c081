#include "ui/OGLTester.h"

OGLTester::OGLTester (bool wantsOpenGL, std::function<void (bool)> resultCallback)
    : callback (std::move (resultCallback)), wanted (wantsOpenGL)
{
    if (wanted)
    {
        context = std::make_unique<juce::OpenGLContext>();
        context->setRenderer (this);
        context->attachTo (*this);
    }

   #if JUCE_MAC
    // Drawing through OpenGL is unreliable on that release.
    if (juce::SystemStats::getOperatingSystemType() == juce::SystemStats::MacOSX_10_9)
        enabled = false;
   #endif

    startTimer (tickIntervalMs);
}

OGLTester::~OGLTester()
{
    stopTimer();

    if (context != nullptr)
        context->detach();
}

double OGLTester::parseVersion (const char* versionText)
{
    if (versionText == nullptr)
        return 0.0;

    const auto text = juce::String (versionText).trimStart();
    const auto number = text.initialSectionContainingOnly ("0123456789.");
    return number.getDoubleValue();
}

void OGLTester::reportContextVersion (const char* versionText)
{
    state.store (parseVersion (versionText) >= 1.3 ? passed : failed);
}

void OGLTester::newOpenGLContextCreated()
{
    const auto* version = reinterpret_cast<const char*> (juce::gl::glGetString (juce::gl::GL_VERSION));
    reportContextVersion (version);
}

void OGLTester::timerCallback()
{
    if (reported)
        return;

    const auto current = state.load();
    bool result = false;

    if (current == passed)
        result = wanted && enabled;
    else if (current == pending && ticks <= maxWaitTicks - 1 && wanted)
    {
        ++ticks;
        return;
    }

    reported = true;
    stopTimer();

    // The callback usually deletes this tester: nothing of it may be touched afterwards.
    auto report = callback;
    report (result);
}
