#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>

// Asks the version service once whether a newer release exists: one POST to the primary
// endpoint, then to the fallback endpoint if that fails. The endpoints are configured per
// installation; with none configured the check fails at once without touching the network.
// Listeners read the result on the message thread after a change message.
class VelnorVersionChecker : public juce::Thread,
                             public juce::ChangeBroadcaster
{
public:
    enum Status
    {
        statusPending = 0,   // before and during the check
        statusFailed = 1,
        statusSucceeded = 2
    };

    struct Result
    {
        int status = statusPending;
        juce::String errorMessage;   // also the "checking" text while a check runs
        juce::String latestVersion;
        bool updateAvailable = false;
        juce::URL followupUrl;
    };

    // Addresses are a service's base ("https://host" or "https://host/prefix"); the request
    // goes to "pluginVersion.php" below it. Anything but an http(s) address counts as unset.
    VelnorVersionChecker (const juce::String& productName,
                          const juce::String& version,
                          juce::AudioProcessor::WrapperType pluginFormat,
                          const juce::String& primaryAddress = {},
                          const juce::String& fallbackAddress = {});

    // Cancels a request in flight and joins the thread; never kills it.
    ~VelnorVersionChecker() override;

    void run() override;

    Result getResult() const;
    int getStatus() const;
    juce::String getMessage() const;
    juce::String getLatestVersion() const;
    bool isUpdateAvailable() const;
    juce::URL getFollowupUrl() const;

    const juce::URL& getPrimaryUrl() const noexcept  { return primaryUrl; }
    const juce::URL& getFallbackUrl() const noexcept { return fallbackUrl; }
    const juce::String& getPostData() const noexcept { return postData; }

    // Bounds the connection (up to the reply's headers) and, separately, the reply body.
    static constexpr int timeoutMs = 1000;
    static constexpr int maxReplyBytes = 64 * 1024;
    static constexpr const char* servicePath = "pluginVersion.php";
    static constexpr const char* checkingMessage = "Checking latest plug-in version...";
    static constexpr const char* notConfiguredMessage = "No version service configured";
    static constexpr const char* bothFailedMessage = "Both primary and fallback URL failed";
    static constexpr const char* corruptedJsonMessage = "Server returned corrupted JSON";
    static constexpr const char* unsupportedFormatMessage = "Server returned unsupported message format";

    static juce::String getPluginTypeName (juce::AudioProcessor::WrapperType type);

    // The endpoint URL for a configured base address, or an empty URL when it is unusable.
    static juce::URL makeEndpointUrl (const juce::String& address);

    // The newer of offered and current by dotted numeric comparison; offered wins a tie.
    static juce::String pickLatestVersion (const juce::String& offered, const juce::String& current);

    // Applies a reply text to a result, as the check thread does.
    static void parseReply (const juce::String& replyText, const juce::String& currentVersion, Result& result);

private:
    class RequestWatchdog;

    // The connected stream (owned by currentStream), or null when the attempt failed.
    juce::WebInputStream* attempt (const juce::URL& endpoint, RequestWatchdog& watchdog);
    juce::String readReply (juce::WebInputStream& stream, RequestWatchdog& watchdog);
    void cancelRequest();
    void releaseStream();
    void publish (const Result& newResult);

    const juce::String currentVersion;
    const juce::URL primaryUrl;
    const juce::URL fallbackUrl;
    const juce::String postData;

    mutable std::mutex resultMutex;
    Result result;

    std::recursive_mutex requestLock;
    std::unique_ptr<juce::WebInputStream> currentStream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorVersionChecker)
};
