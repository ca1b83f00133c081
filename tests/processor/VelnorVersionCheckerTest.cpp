#include "processor/VelnorVersionChecker.h"

#include "LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto currentVersion = "1.3.2";

juce::String updateReply (const juce::String& offered, const juce::String& followup = "https://example.invalid/get")
{
    return R"({"messageVersion": "1.0", "shouldShowAlert": true, "tooltip": "There is an update available: v)"
           + offered + R"(. Click to download", "followupURL": ")" + followup + "\"}";
}

std::unique_ptr<VelnorVersionChecker> makeChecker (const juce::String& primary, const juce::String& fallback = {},
                                                   const juce::String& productName = "Orbisk",
                                                   juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
{
    return std::make_unique<VelnorVersionChecker> (productName, currentVersion, type, primary, fallback);
}

// Runs one check to its end and returns the elapsed time in milliseconds.
double runCheck (VelnorVersionChecker& checker)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.startThread();
    EXPECT_TRUE (checker.waitForThreadToExit (10000));
    return juce::Time::getMillisecondCounterHiRes() - start;
}

struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (VelnorVersionChecker, StartsPendingWithCheckingMessage)
{
    auto checker = makeChecker ({});
    const auto r = checker->getResult();
    EXPECT_EQ (r.status, VelnorVersionChecker::statusPending);
    EXPECT_EQ (r.errorMessage, "Checking latest plug-in version...");
    EXPECT_TRUE (r.latestVersion.isEmpty());
    EXPECT_FALSE (r.updateAvailable);
    EXPECT_EQ (checker->getThreadName(), "VersionCheckerThread");
}

TEST (VelnorVersionChecker, RepliesFromTheServiceGiveTheTabledResults)
{
    struct Row
    {
        const char* name;
        juce::String reply;
        int httpStatus;
        int status;
        juce::String message;
        juce::String latest;
        bool update;
        juce::String followup;
    };

    const std::vector<Row> rows {
        { "newer version", updateReply ("1.4.0"), 200, 2, "", "1.4.0", true, "https://example.invalid/get" },
        { "older version", updateReply ("1.3.1"), 200, 2, "", "1.3.2", false, "https://example.invalid/get" },
        { "same version", updateReply ("1.3.2"), 200, 2, "", "1.3.2", false, "https://example.invalid/get" },
        { "extra zero token", updateReply ("1.3.2.0"), 200, 2, "", "1.3.2.0", true, "https://example.invalid/get" },
        { "numeric not text order", updateReply ("1.10.0"), 200, 2, "", "1.10.0", true, "https://example.invalid/get" },
        { "tooltip without prefix",
          R"({"messageVersion": "1.0", "shouldShowAlert": true, "tooltip": "New things: 9.9.9", "followupURL": ""})",
          200, 2, "", "1.3.2", false, "" },
        { "no alert",
          R"({"messageVersion": "1.0", "shouldShowAlert": false, "tooltip": "There is an update available: v9.0.0. Click to download"})",
          200, 2, "", "1.3.2", false, "" },
        { "alert missing", R"({"messageVersion": "1.0"})", 200, 2, "", "1.3.2", false, "" },
        { "message version 1.00", R"({"messageVersion": "1.00", "shouldShowAlert": true})", 200, 1,
          "Server returned unsupported message format", "", false, "" },
        { "message version missing", R"({"shouldShowAlert": true})", 200, 1,
          "Server returned unsupported message format", "", false, "" },
        { "html error page", "<html><body>502 Bad Gateway</body></html>", 502, 1,
          "Server returned corrupted JSON", "", false, "" },
        { "script link dropped", updateReply ("1.4.0", "javascript:alert(1)"), 200, 2, "", "1.4.0", true, "" },
        { "file link dropped", updateReply ("1.4.0", "file:///etc/passwd"), 200, 2, "", "1.4.0", true, "" },
        { "plain http link kept", updateReply ("1.4.0", "http://example.invalid/a?b=c"), 200, 2, "", "1.4.0", true,
          "http://example.invalid/a?b=c" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        LoopbackHttpServer server (LoopbackHttpServer::Mode::reply, row.reply, row.httpStatus);
        ASSERT_TRUE (server.isListening());

        auto checker = makeChecker (server.getAddress());
        runCheck (*checker);

        const auto r = checker->getResult();
        EXPECT_EQ (r.status, row.status);
        EXPECT_EQ (r.errorMessage, row.message);
        EXPECT_EQ (r.latestVersion, row.latest);
        EXPECT_EQ (r.updateAvailable, row.update);
        EXPECT_EQ (r.followupUrl.toString (true), row.followup);
        EXPECT_EQ (server.getConnectionCount(), 1);
    }
}

TEST (VelnorVersionChecker, PostsPercentEncodedFormToTheServicePath)
{
    LoopbackHttpServer server (LoopbackHttpServer::Mode::reply, updateReply ("1.3.2"));
    ASSERT_TRUE (server.isListening());

    auto checker = makeChecker (server.getAddress() + "/api/", {}, "Orb isk&x=1");
    runCheck (*checker);
    ASSERT_EQ (checker->getStatus(), VelnorVersionChecker::statusSucceeded);

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].requestLine, "POST /api/pluginVersion.php HTTP/1.1");
    EXPECT_TRUE (requests[0].headers.containsIgnoreCase ("Content-Type: application/x-www-form-urlencoded"));

    const auto& body = requests[0].body;
    EXPECT_EQ (body, checker->getPostData());
    EXPECT_TRUE (body.startsWith ("product=Orb%20isk%26x%3D1&version=1.3.2&operatingSystem=")) << body;
    EXPECT_TRUE (body.contains ("&hostType=")) << body;
    EXPECT_TRUE (body.endsWith ("&pluginType=VST3&cmd=CheckForUpdate")) << body;

    // Every value is encoded, so the form has exactly its six fields.
    EXPECT_EQ (juce::StringArray::fromTokens (body, "&", "").size(), 6);
    EXPECT_FALSE (body.containsChar (' '));
}

TEST (VelnorVersionChecker, PluginTypeNamesFollowTheWrapper)
{
    using P = juce::AudioProcessor;
    const std::vector<std::pair<P::WrapperType, juce::String>> rows {
        { P::wrapperType_Undefined, "undefined" }, { P::wrapperType_VST, "VST" }, { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AU" }, { P::wrapperType_AudioUnitv3, "AUv3" }, { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" }, { P::wrapperType_Unity, "Unity" }, { P::wrapperType_LV2, "" },
    };

    for (const auto& [type, name] : rows)
        EXPECT_EQ (VelnorVersionChecker::getPluginTypeName (type), name) << name;
}

TEST (VelnorVersionChecker, FallbackAnswersWhenPrimaryFails)
{
    const auto reply = updateReply ("2.0.0");

    struct Row { const char* name; LoopbackHttpServer::Mode primaryMode; bool refused; };
    const std::vector<Row> rows {
        { "primary refuses", LoopbackHttpServer::Mode::reply, true },
        { "primary hangs up", LoopbackHttpServer::Mode::hangUp, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        LoopbackHttpServer primary (row.primaryMode);
        LoopbackHttpServer fallback (LoopbackHttpServer::Mode::reply, reply);
        ASSERT_TRUE (fallback.isListening());

        const auto primaryAddress = row.refused ? LoopbackHttpServer::refusedAddress() : primary.getAddress();
        auto checker = makeChecker (primaryAddress, fallback.getAddress());
        runCheck (*checker);

        EXPECT_EQ (checker->getStatus(), VelnorVersionChecker::statusSucceeded);
        EXPECT_EQ (checker->getLatestVersion(), "2.0.0");
        EXPECT_TRUE (checker->isUpdateAvailable());

        const auto fallbackRequests = fallback.getRequests();
        ASSERT_EQ (fallbackRequests.size(), 1u);
        EXPECT_EQ (fallbackRequests[0].body, checker->getPostData());

        if (! row.refused)
        {
            const auto primaryRequests = primary.getRequests();
            ASSERT_EQ (primaryRequests.size(), 1u);
            EXPECT_EQ (primaryRequests[0].body, fallbackRequests[0].body);
        }
    }
}

TEST (VelnorVersionChecker, BothEndpointsDownFails)
{
    LoopbackHttpServer hangUp (LoopbackHttpServer::Mode::hangUp);
    auto checker = makeChecker (LoopbackHttpServer::refusedAddress(), hangUp.getAddress());
    runCheck (*checker);

    const auto r = checker->getResult();
    EXPECT_EQ (r.status, VelnorVersionChecker::statusFailed);
    EXPECT_EQ (r.errorMessage, "Both primary and fallback URL failed");
    EXPECT_TRUE (r.latestVersion.isEmpty());
    EXPECT_FALSE (r.updateAvailable);
    EXPECT_EQ (hangUp.getConnectionCount(), 1);
}

TEST (VelnorVersionChecker, SilentServerHitsTheTimeOutThenFallbackAnswers)
{
    LoopbackHttpServer silent (LoopbackHttpServer::Mode::silent);
    LoopbackHttpServer fallback (LoopbackHttpServer::Mode::reply, updateReply ("1.3.2"));

    auto checker = makeChecker (silent.getAddress(), fallback.getAddress());
    const auto elapsed = runCheck (*checker);

    EXPECT_EQ (checker->getStatus(), VelnorVersionChecker::statusSucceeded);
    EXPECT_EQ (silent.getConnectionCount(), 1);
    EXPECT_EQ (fallback.getConnectionCount(), 1);
    EXPECT_GE (elapsed, 950.0);
    EXPECT_LT (elapsed, 2500.0);
}

TEST (VelnorVersionChecker, TwoSilentServersFailAfterTwoTimeOuts)
{
    LoopbackHttpServer primary (LoopbackHttpServer::Mode::silent);
    LoopbackHttpServer fallback (LoopbackHttpServer::Mode::silent);

    auto checker = makeChecker (primary.getAddress(), fallback.getAddress());
    const auto elapsed = runCheck (*checker);

    EXPECT_EQ (checker->getStatus(), VelnorVersionChecker::statusFailed);
    EXPECT_EQ (checker->getMessage(), "Both primary and fallback URL failed");
    EXPECT_GE (elapsed, 1900.0);
    EXPECT_LT (elapsed, 4000.0);
}

TEST (VelnorVersionChecker, UnconfiguredOrUnusableEndpointsFailAtOnceWithoutTraffic)
{
    LoopbackHttpServer server (LoopbackHttpServer::Mode::reply, updateReply ("9.0.0"));
    const auto hostPort = server.getAddress().fromFirstOccurrenceOf ("://", false, false);

    struct Row { const char* name; juce::String primary; juce::String fallback; };
    const std::vector<Row> rows {
        { "none", {}, {} },
        { "blank", "   ", "" },
        { "other scheme", "ftp://" + hostPort, "file:///tmp" },
        { "no scheme", hostPort, {} },
        { "query in address", server.getAddress() + "/?x=1", {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto checker = makeChecker (row.primary, row.fallback);
        EXPECT_TRUE (checker->getPrimaryUrl().isEmpty());
        EXPECT_TRUE (checker->getFallbackUrl().isEmpty());

        const auto elapsed = runCheck (*checker);
        EXPECT_EQ (checker->getStatus(), VelnorVersionChecker::statusFailed);
        EXPECT_EQ (checker->getMessage(), "No version service configured");
        EXPECT_LT (elapsed, 500.0);
    }

    EXPECT_EQ (server.getConnectionCount(), 0);
}

TEST (VelnorVersionChecker, OnlyFallbackConfiguredIsUsed)
{
    LoopbackHttpServer fallback (LoopbackHttpServer::Mode::reply, updateReply ("1.5"));
    auto checker = makeChecker ({}, fallback.getAddress());
    runCheck (*checker);
    EXPECT_EQ (checker->getStatus(), VelnorVersionChecker::statusSucceeded);
    EXPECT_EQ (checker->getLatestVersion(), "1.5");
    EXPECT_EQ (fallback.getConnectionCount(), 1);
}

TEST (VelnorVersionChecker, DestructionCancelsARequestInFlightPromptly)
{
    LoopbackHttpServer silent (LoopbackHttpServer::Mode::silent);
    LoopbackHttpServer fallback (LoopbackHttpServer::Mode::reply, updateReply ("1.4.0"));

    auto checker = makeChecker (silent.getAddress(), fallback.getAddress());
    CountingListener listener;
    checker->addChangeListener (&listener);
    checker->startThread();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return silent.getConnectionCount() == 1; }, 3000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    const auto destroyTime = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT (destroyTime, 1200.0);
    EXPECT_EQ (fallback.getConnectionCount(), 0);
    pumpMessagesFor (50);
}

TEST (VelnorVersionChecker, ListenersHearTheFinalResultOnTheMessageThread)
{
    LoopbackHttpServer server (LoopbackHttpServer::Mode::reply, updateReply ("1.4.0"));
    auto checker = makeChecker (server.getAddress());

    struct ResultListener : juce::ChangeListener
    {
        explicit ResultListener (VelnorVersionChecker& c) : checker (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster* source) override
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            EXPECT_EQ (source, &checker);
            last = checker.getResult();
            ++calls;
        }
        VelnorVersionChecker& checker;
        VelnorVersionChecker::Result last;
        int calls = 0;
    } listener (*checker);

    checker->addChangeListener (&listener);
    checker->startThread();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return listener.last.status == VelnorVersionChecker::statusSucceeded; }, 5000));
    EXPECT_GE (listener.calls, 1);
    EXPECT_EQ (listener.last.latestVersion, "1.4.0");
    EXPECT_TRUE (listener.last.updateAvailable);
    checker->removeChangeListener (&listener);
}

TEST (VelnorVersionChecker, EndpointUrlsAppendTheServicePath)
{
    const std::vector<std::pair<juce::String, juce::String>> rows {
        { "https://versions.example.invalid", "https://versions.example.invalid/pluginVersion.php" },
        { "https://versions.example.invalid/", "https://versions.example.invalid/pluginVersion.php" },
        { "http://127.0.0.1:8080/svc", "http://127.0.0.1:8080/svc/pluginVersion.php" },
        { "  HTTPS://versions.example.invalid  ", "HTTPS://versions.example.invalid/pluginVersion.php" },
        { "mailto:someone@example.invalid", "" },
        { "https://", "" },
    };

    for (const auto& [address, expected] : rows)
        EXPECT_EQ (VelnorVersionChecker::makeEndpointUrl (address).toString (true), expected) << address;
}
