#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

// A one-connection-at-a-time HTTP server on 127.0.0.1 with an ephemeral port, for tests
// of the version check. It records each request and answers by its mode.
class LoopbackHttpServer : private juce::Thread
{
public:
    enum class Mode
    {
        reply,    // answers with the given status and body
        silent,   // reads the request and never answers, until the client gives up
        hangUp    // reads the request and closes without a reply
    };

    struct Request
    {
        juce::String requestLine;
        juce::String headers;
        juce::String body;
    };

    explicit LoopbackHttpServer (Mode serverMode,
                                 juce::String replyBody = {},
                                 int replyStatus = 200,
                                 juce::String replyContentType = "application/json")
        : juce::Thread ("LoopbackHttpServer"),
          mode (serverMode),
          body (std::move (replyBody)),
          status (replyStatus),
          contentType (std::move (replyContentType))
    {
        if (! listener.createListener (0, "127.0.0.1"))
            return;

        port = listener.getBoundPort();
        startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        waitForThreadToExit (-1);
        listener.close();
    }

    bool isListening() const noexcept      { return port > 0; }
    juce::String getAddress() const        { return "http://127.0.0.1:" + juce::String (port); }
    int getConnectionCount() const noexcept { return connections.load(); }

    std::vector<Request> getRequests() const
    {
        const std::lock_guard<std::mutex> lock (requestMutex);
        return requests;
    }

    // An address on which nothing listens, so a connection is refused at once.
    static juce::String refusedAddress()
    {
        juce::StreamingSocket probe;
        if (! probe.createListener (0, "127.0.0.1"))
            return {};
        const auto freePort = probe.getBoundPort();
        probe.close();
        return "http://127.0.0.1:" + juce::String (freePort);
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 20) <= 0)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                continue;

            ++connections;
            serve (*client);
            client->close();
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        const auto request = readRequest (client);
        {
            const std::lock_guard<std::mutex> lock (requestMutex);
            requests.push_back (request);
        }

        if (mode == Mode::hangUp)
            return;

        if (mode == Mode::silent)
        {
            // Hold the connection until the client closes it or the server stops.
            char scratch[256];
            while (! threadShouldExit())
            {
                const auto ready = client.waitUntilReady (true, 20);
                if (ready < 0 || (ready > 0 && client.read (scratch, sizeof (scratch), false) <= 0))
                    return;
            }
            return;
        }

        const auto bodyBytes = body.toStdString();
        juce::String head;
        head << "HTTP/1.1 " << status << (status == 200 ? " OK" : " Error") << "\r\n"
             << "Content-Type: " << contentType << "\r\n"
             << "Content-Length: " << static_cast<int> (bodyBytes.size()) << "\r\n"
             << "Connection: close\r\n\r\n";
        const auto reply = head.toStdString() + bodyBytes;
        client.write (reply.data(), static_cast<int> (reply.size()));
    }

    Request readRequest (juce::StreamingSocket& client)
    {
        std::string received;
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        std::size_t headerEnd = std::string::npos;
        int contentLength = 0;
        char buffer[1024];

        while (juce::Time::getMillisecondCounter() < deadline && ! threadShouldExit())
        {
            if (headerEnd != std::string::npos && received.size() >= headerEnd + 4 + static_cast<std::size_t> (contentLength))
                break;

            const auto ready = client.waitUntilReady (true, 20);
            if (ready < 0)
                break;
            if (ready == 0)
                continue;

            const auto got = client.read (buffer, sizeof (buffer), false);
            if (got <= 0)
                break;
            received.append (buffer, static_cast<std::size_t> (got));

            if (headerEnd == std::string::npos)
            {
                headerEnd = received.find ("\r\n\r\n");
                if (headerEnd != std::string::npos)
                {
                    const auto headerText = juce::String (received.substr (0, headerEnd));
                    for (const auto& line : juce::StringArray::fromLines (headerText))
                        if (line.startsWithIgnoreCase ("Content-Length:"))
                            contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
                }
            }
        }

        Request r;
        if (headerEnd == std::string::npos)
            return r;

        const auto headerText = juce::String (received.substr (0, headerEnd));
        r.requestLine = headerText.upToFirstOccurrenceOf ("\r\n", false, false);
        r.headers = headerText.fromFirstOccurrenceOf ("\r\n", false, false);
        r.body = juce::String (received.substr (headerEnd + 4));
        return r;
    }

    const Mode mode;
    const juce::String body;
    const int status;
    const juce::String contentType;

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<int> connections { 0 };

    mutable std::mutex requestMutex;
    std::vector<Request> requests;
};
