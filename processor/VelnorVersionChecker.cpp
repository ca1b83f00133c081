#include "processor/VelnorVersionChecker.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <optional>
#include <thread>

namespace
{
juce::String formValue (const juce::String& text)
{
    return juce::URL::addEscapeChars (text, true, false);
}

juce::String buildPostData (const juce::String& productName,
                            const juce::String& version,
                            juce::AudioProcessor::WrapperType pluginFormat)
{
    juce::String body;
    body << "product=" << formValue (productName) << "&"
         << "version=" << formValue (version) << "&"
         << "operatingSystem=" << formValue (juce::SystemStats::getOperatingSystemName()) << "&"
         << "hostType=" << formValue (juce::PluginHostType().getHostDescription()) << "&"
         << "pluginType=" << formValue (VelnorVersionChecker::getPluginTypeName (pluginFormat)) << "&"
         << "cmd=CheckForUpdate";
    return body;
}

bool isWebUrl (const juce::URL& url)
{
    const auto scheme = url.getScheme();
    return (scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https"))
        && url.getDomain().isNotEmpty();
}

// Leading decimal integer of a version token, 0 when it has none.
int tokenValue (const juce::String& token)
{
    return token.initialSectionContainingOnly ("0123456789").getIntValue();
}
} // namespace

// The framework's network layer rounds time-outs up to whole seconds and measures them as
// a low-speed window, so a silent server would hold an attempt for several seconds. This
// cancels the request once its own deadline passes.
class VelnorVersionChecker::RequestWatchdog
{
public:
    explicit RequestWatchdog (std::function<void()> expiryAction)
        : onExpiry (std::move (expiryAction)),
          worker ([this] { watch(); })
    {
    }

    ~RequestWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    void arm (int milliseconds)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            deadline = Clock::now() + std::chrono::milliseconds (milliseconds);
        }
        wake.notify_all();
    }

    void disarm()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            deadline.reset();
        }
        wake.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;

    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (! stopping)
        {
            if (! deadline.has_value())
            {
                wake.wait (lock);
                continue;
            }

            wake.wait_until (lock, *deadline);

            if (! stopping && deadline.has_value() && Clock::now() >= *deadline)
            {
                deadline.reset();
                lock.unlock();
                onExpiry();
                lock.lock();
            }
        }
    }

    const std::function<void()> onExpiry;
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Clock::time_point> deadline;
    bool stopping = false;
    std::thread worker;
};

VelnorVersionChecker::VelnorVersionChecker (const juce::String& productName,
                                            const juce::String& version,
                                            juce::AudioProcessor::WrapperType pluginFormat,
                                            const juce::String& primaryAddress,
                                            const juce::String& fallbackAddress)
    : juce::Thread ("VersionCheckerThread"),
      currentVersion (version),
      primaryUrl (makeEndpointUrl (primaryAddress)),
      fallbackUrl (makeEndpointUrl (fallbackAddress)),
      postData (buildPostData (productName, version, pluginFormat))
{
    result.errorMessage = checkingMessage;
}

VelnorVersionChecker::~VelnorVersionChecker()
{
    signalThreadShouldExit();
    cancelRequest();

    // A cancelled request returns within one network poll, so the join is short.
    waitForThreadToExit (-1);
}

juce::String VelnorVersionChecker::getPluginTypeName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_Undefined:    return "undefined";
        case juce::AudioProcessor::wrapperType_VST:          return "VST";
        case juce::AudioProcessor::wrapperType_VST3:         return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:    return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:  return "AUv3";
        case juce::AudioProcessor::wrapperType_AAX:          return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:   return "Standalone";
        case juce::AudioProcessor::wrapperType_Unity:        return "Unity";
        case juce::AudioProcessor::wrapperType_LV2:
        default:                                             return {};
    }
}

juce::URL VelnorVersionChecker::makeEndpointUrl (const juce::String& address)
{
    const auto trimmed = address.trim();
    if (trimmed.isEmpty() || trimmed.containsAnyOf ("?#"))
        return {};

    const juce::URL base (trimmed);
    if (! isWebUrl (base))
        return {};

    return base.getChildURL (servicePath);
}

juce::String VelnorVersionChecker::pickLatestVersion (const juce::String& offered, const juce::String& current)
{
    const auto offeredTokens = juce::StringArray::fromTokens (offered, ".", "");
    const auto currentTokens = juce::StringArray::fromTokens (current, ".", "");
    const auto count = juce::jmax (offeredTokens.size(), currentTokens.size());

    for (int i = 0; i < count; ++i)
    {
        const auto a = tokenValue (offeredTokens[i]);
        const auto b = tokenValue (currentTokens[i]);
        if (a != b)
            return a > b ? offered : current;
    }

    return offered;
}

void VelnorVersionChecker::parseReply (const juce::String& replyText, const juce::String& version, Result& r)
{
    r = Result {};

    juce::var reply;
    if (juce::JSON::parse (replyText, reply).failed())
    {
        r.status = statusFailed;
        r.errorMessage = corruptedJsonMessage;
        return;
    }

    if (reply.getProperty ("messageVersion", {}).toString() != "1.0")
    {
        r.status = statusFailed;
        r.errorMessage = unsupportedFormatMessage;
        return;
    }

    if (static_cast<bool> (reply.getProperty ("shouldShowAlert", false)))
    {
        const auto offered = reply.getProperty ("tooltip", {}).toString()
                                 .fromFirstOccurrenceOf ("There is an update available: v", false, true)
                                 .upToFirstOccurrenceOf (". Click to download", false, true);
        r.latestVersion = pickLatestVersion (offered, version);
    }
    else
    {
        r.latestVersion = version;
    }

    r.updateAvailable = r.latestVersion != version;

    // The link is opened in a browser later, so only plain web addresses are kept.
    const juce::URL followup (reply.getProperty ("followupURL", {}).toString().trim());
    if (isWebUrl (followup))
        r.followupUrl = followup;

    r.status = statusSucceeded;
}

void VelnorVersionChecker::run()
{
    publish (Result {});
    sendChangeMessage();

    Result outcome;

    if (primaryUrl.isEmpty() && fallbackUrl.isEmpty())
    {
        outcome.status = statusFailed;
        outcome.errorMessage = notConfiguredMessage;
        publish (outcome);
        sendChangeMessage();
        return;
    }

    bool replied = false;
    juce::String replyText;

    {
        RequestWatchdog watchdog ([this] { cancelRequest(); });

        for (const auto* endpoint : { &primaryUrl, &fallbackUrl })
        {
            if (threadShouldExit())
                return;

            if (endpoint->isEmpty())
                continue;

            if (auto* stream = attempt (*endpoint, watchdog))
            {
                replyText = readReply (*stream, watchdog);
                releaseStream();
                replied = true;
                break;
            }
        }
    }

    if (threadShouldExit())
        return;

    if (replied)
    {
        parseReply (replyText, currentVersion, outcome);
    }
    else
    {
        outcome.status = statusFailed;
        outcome.errorMessage = bothFailedMessage;
    }

    publish (outcome);
    sendChangeMessage();
}

juce::WebInputStream* VelnorVersionChecker::attempt (const juce::URL& endpoint, RequestWatchdog& watchdog)
{
    juce::WebInputStream* stream = nullptr;

    {
        const std::lock_guard<std::recursive_mutex> lock (requestLock);
        if (threadShouldExit())
            return nullptr;

        currentStream = std::make_unique<juce::WebInputStream> (endpoint.withPOSTData (postData), true);
        currentStream->withConnectionTimeout (timeoutMs)
                      .withNumRedirectsToFollow (0);
        stream = currentStream.get();
    }

    // A reply has a status line; a refused, reset or cancelled connection has none.
    watchdog.arm (timeoutMs);
    const auto connected = stream->connect (nullptr) && stream->getStatusCode() > 0;
    watchdog.disarm();

    if (connected && ! threadShouldExit())
        return stream;

    releaseStream();
    return nullptr;
}

juce::String VelnorVersionChecker::readReply (juce::WebInputStream& stream, RequestWatchdog& watchdog)
{
    juce::MemoryOutputStream text;
    char buffer[4096];

    // A body cut short by the deadline fails as corrupted JSON.
    watchdog.arm (timeoutMs);

    while (! threadShouldExit() && text.getDataSize() < static_cast<size_t> (maxReplyBytes))
    {
        const auto wanted = juce::jmin (static_cast<int> (sizeof (buffer)),
                                        maxReplyBytes - static_cast<int> (text.getDataSize()));
        const auto got = stream.read (buffer, wanted);
        if (got <= 0)
            break;
        text.write (buffer, static_cast<size_t> (got));
    }

    watchdog.disarm();
    return text.toUTF8();
}

void VelnorVersionChecker::cancelRequest()
{
    const std::lock_guard<std::recursive_mutex> lock (requestLock);
    if (currentStream != nullptr)
        currentStream->cancel();
}

void VelnorVersionChecker::releaseStream()
{
    const std::lock_guard<std::recursive_mutex> lock (requestLock);
    currentStream.reset();
}

void VelnorVersionChecker::publish (const Result& newResult)
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    result = newResult;
}

VelnorVersionChecker::Result VelnorVersionChecker::getResult() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return result;
}

int VelnorVersionChecker::getStatus() const               { return getResult().status; }
juce::String VelnorVersionChecker::getMessage() const     { return getResult().errorMessage; }
juce::String VelnorVersionChecker::getLatestVersion() const { return getResult().latestVersion; }
bool VelnorVersionChecker::isUpdateAvailable() const      { return getResult().updateAvailable; }
juce::URL VelnorVersionChecker::getFollowupUrl() const    { return getResult().followupUrl; }
