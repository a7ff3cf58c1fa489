// "jurl" against a small HTTP server of the test's own on the loopback
// interface: the synchronous body, an https address spoken to over TLS,
// the receiver's response on the main thread with the server's real status
// and headers, a request that names neither fetching nothing; and
// "ipcwrapper" sending a text with its NUL.
#include <gtest/gtest.h>

#include <cctype>

#include <juce_events/juce_events.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

// Answers each connection with one response and records the request.
class HttpServer {
public:
    // The port is bound before the thread starts, so by the time the constructor returns, url()
    // names a port that already takes connections.
    HttpServer() {
        // The search starts somewhere from 41000 to 42999 and steps up until a bind succeeds: if
        // 41500 is taken, 41501 is tried next.
        for (port_ = 41000 + int(juce::Random::getSystemRandom().nextInt(2000)); !socket_.createListener(port_, "127.0.0.1");)
            ++port_;
        thread_ = std::thread([this] {
            while (auto *client = socket_.waitForNextConnection()) {
                std::string request;
                char buf[4096];
                // A read may come back empty before the request arrives.
                auto readSome = [&] {
                    // waitUntilReady gives 1 when there is data, 0 on timeout and -1 on error. The
                    // last two both become -1, so a client silent for five seconds ends the read
                    // loop instead of holding the thread.
                    if (client->waitUntilReady(true, 5000) != 1) return -1;
                    return client->read(buf, sizeof buf, false);
                };
                // A TLS client's first record (a handshake, 0x16) is all
                // it sends before the server answers.
                auto tlsRecord = [&] { return !request.empty() && request[0] == '\x16'; };
                // Two things end a complete read: the blank line after HTTP headers, or a first
                // byte of 0x16. Without the second test a TLS client would keep the loop waiting
                // for a blank line that its handshake does not send.
                while (request.find("\r\n\r\n") == std::string::npos && !tlsRecord()) {
                    int n = readSome();
                    if (n <= 0) break;
                    request.append(buf, size_t(n));
                }
                // The body a POST carries after its headers (header names
                // in any letter case: curl writes "Content-length").
                std::string lower = request;
                // Lowering letter by letter keeps the length, so an offset found in the copy is
                // valid in the request too. The cast is needed because tolower is undefined for
                // negative char values.
                for (char &ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
                if (auto at = lower.find("content-length: "); at != std::string::npos) {
                    // The searched text "content-length: " is 16 characters long, so the number
                    // starts at + 16, and stoul stops at the carriage return.
                    size_t want = std::stoul(request.substr(at + 16));
                    // Part of the body may have come with the headers. With the blank line at
                    // offset 100 and 107 bytes read, 107 - 100 - 4 leaves 3 body bytes in hand; of
                    // a 7 byte body, 4 are still to be read.
                    size_t have = request.size() - request.find("\r\n\r\n") - 4;
                    while (have < want) {
                        int n = readSome();
                        if (n <= 0) break;
                        request.append(buf, size_t(n));
                        have += size_t(n);
                    }
                }
                {
                    // The request is recorded before the reply goes out, so a test that has its
                    // response can look at requests() without waiting.
                    std::lock_guard<std::mutex> g(m_);
                    requests_.push_back(request);
                }
                // A 404 rather than a 200 lets the receiver test tell the server's real status
                // from an assumed success. The length of 5 must match "hello".
                const std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\nX-Test: yes\r\n"
                                          "Connection: close\r\n\r\nhello";
                client->write(reply.data(), int(reply.size()));
                // waitForNextConnection hands over ownership of the socket; deleting it closes the
                // connection, as the reply's "Connection: close" announced.
                delete client;
            }
        });
    }
    // Closing the listener makes waitForNextConnection return null, which ends the thread's loop.
    // Joining first would wait forever.
    ~HttpServer() {
        socket_.close();
        thread_.join();
    }
    std::string url(const char *path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy made under the lock, since the server thread may be appending at the same
    // moment.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> g(m_);
        return requests_;
    }

private:
    juce::StreamingSocket socket_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::vector<std::string> requests_;
};

struct UrlReceiver {
    t_object ob;
};
t_class *receiverClass = nullptr;
// Filled by receiverResponse and polled by the test between rounds of the dispatch loop. There is
// no lock because both belong on the main thread.
std::vector<std::string> responses;

void *receiverNew() { return object_alloc(receiverClass); }
// Folds the answer into one line, such as "404 hello yes". test stays null when the lookup finds
// no X-Test header, and the line then ends in "-".
void *receiverResponse(UrlReceiver *, t_object *, const char *text, t_hashtab *headers, intptr_t status) {
    t_symbol *test = nullptr;
    hashtab_lookupsym(headers, gensym("X-Test"), &test);
    responses.push_back(std::to_string(status) + " " + text + " " + (test ? test->s_name : "-"));
    return nullptr;
}

// Registers the class on the first call; later calls return early, so the name is not registered
// twice.
void registerReceiver() {
    if (receiverClass) return;
    t_class *c = class_new("urltest_receiver", reinterpret_cast<method>(receiverNew), nullptr,
                           int32_t(sizeof(UrlReceiver)), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(receiverResponse), "response", ATOMTYPE_CANT, 0);
    // The same function answers to a second name, so a test can choose it through
    // "receiver_method" and see that the choice is honoured.
    class_addmethod(c, reinterpret_cast<method>(receiverResponse), "got", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    receiverClass = c;
}

t_object *newJurl() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("jurl"))); }

TEST(UrlRequest, TheBodyComesBackAtOnceWithAnOutPointer) {
    HttpServer server;
    t_object *x = newJurl();
    ASSERT_NE(x, nullptr);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("url"), gensym(server.url("/a").c_str()));
    t_dictionary *params = dictionary_new();
    dictionary_appendfloat(params, gensym("f"), 2.5);
    dictionary_appendlong(params, gensym("n"), 3);
    dictionary_appendstring(params, gensym("s"), "a b");
    // From here params belongs to d and is freed with it, which is why the test frees d alone.
    dictionary_appenddictionary(d, gensym("params"), reinterpret_cast<t_object *>(params));
    char *text = nullptr;
    object_method(x, gensym("dictionary"), d, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    sysmem_freeptr(text);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string line = server.requests()[0].substr(0, server.requests()[0].find("\r\n"));
    EXPECT_EQ(line.substr(0, 7), "GET /a?") << line;
    // The parameters are looked for one by one, so their order in the query is left open. The
    // space in "a b" must arrive as %20.
    for (const char *param : {"f=2.5", "n=3", "s=a%20b"}) EXPECT_NE(line.find(param), std::string::npos) << line;
    // The request alters the caller's own dictionary: the entry appended as a string is no longer
    // one afterwards.
    EXPECT_FALSE(dictionary_entryisstring(params, gensym("s"))) << "the string parameter became a symbol";

    // Neither a receiver nor an out-pointer: nothing is fetched.
    object_method(x, gensym("dictionary"), d, nullptr);
    // The count is still the one from the first request.
    EXPECT_EQ(server.requests().size(), 1u);
    object_free(d);
    object_free(x);
}

TEST(UrlRequest, TheReceiverGetsTheRealStatusOnTheMainThread) {
    registerReceiver();
    responses.clear();
    HttpServer server;
    t_object *x = newJurl();
    auto *receiver = static_cast<t_object *>(object_new(gensym("nobox"), gensym("urltest_receiver")));
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("url"), gensym(server.url("/p").c_str()));
    // Post data turns the request into a POST with a JSON content type, both checked below.
    dictionary_appendstring(d, gensym("postdata"), "{\"k\":1}");
    dictionary_appendobject(d, gensym("receiver"), receiver);
    dictionary_appendsym(d, gensym("receiver_method"), gensym("got"));
    object_method(x, gensym("dictionary"), d, nullptr);
    // The response arrives as a message on this thread, so the loop must be run for it to be
    // delivered. It gives up after 200 rounds of 20 ms, about four seconds.
    for (int i = 0; i < 200 && responses.empty(); ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(responses, std::vector<std::string>{"404 hello yes"});
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string r = server.requests()[0];
    EXPECT_EQ(r.substr(0, 8), "POST /p ");
    EXPECT_NE(r.find("Content-Type: application/json"), std::string::npos) << r;
    EXPECT_NE(r.find("{\"k\":1}"), std::string::npos) << r;
    // Takes the receiver out without freeing it. Otherwise freeing d would free the receiver as
    // well, and the object_free below would do it a second time.
    dictionary_chuckentry(d, gensym("receiver"));
    object_free(d);
    object_free(x);
    object_free(receiver);
}

TEST(UrlRequest, AnHttpsAddressIsRequestedOverTls) {
    HttpServer server;
    t_object *x = newJurl();
    ASSERT_NE(x, nullptr);
    t_dictionary *d = dictionary_new();
    // Cuts the four letters "http" and puts "https" in their place, keeping host, port and path.
    const std::string address = "https" + server.url("/s").substr(4);
    dictionary_appendsym(d, gensym("url"), gensym(address.c_str()));
    char *text = nullptr;
    object_method(x, gensym("dictionary"), d, &text);
    sysmem_freeptr(text);
    // The test's server speaks no TLS, so the request ends after the
    // client's first handshake record.
    ASSERT_EQ(server.requests().size(), 1u) << "the https address reached no server";
    const std::string r = server.requests()[0];
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0], '\x16') << "a TLS handshake record";
    EXPECT_EQ(r[1], '\x03') << "of a TLS version";
    object_free(d);
    object_free(x);
}

TEST(UrlRequest, ADictionaryWithoutAnAddressIsRefused) {
    t_object *x = newJurl();
    t_dictionary *d = dictionary_new();
    tessel::test::ConsoleCapture console;
    // Starts as a non-null value, so the null check below proves that the refused call itself
    // cleared the pointer.
    char *text = reinterpret_cast<char *>(1);
    object_method(x, gensym("dictionary"), d, &text);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(console.mentions("dictionary: no url"));
    object_free(d);
    object_free(x);
}

// The other end of an ipcwrapper: the toolkit's connection server.
class IpcPeer : public juce::InterprocessConnectionServer {
public:
    struct Peer : juce::InterprocessConnection {
        // The false asks for callbacks on the connection's own thread instead of the message
        // thread. The test can therefore just sleep while it waits, and got needs its lock.
        Peer() : juce::InterprocessConnection(false) {}
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived(const juce::MemoryBlock &m) override {
            std::lock_guard<std::mutex> g(lock);
            got.push_back(m);
        }
        std::mutex lock;
        std::vector<juce::MemoryBlock> got;
    };
    juce::InterprocessConnection *createConnectionObject() override {
        peer = new Peer;
        return peer;
    }
    // The server is stopped first, so that its thread makes no new connection object during the
    // delete. The toolkit leaves deleting that object to whoever created it.
    ~IpcPeer() override {
        stop();
        delete peer;
    }
    Peer *peer = nullptr;
};

TEST(InterprocessConnection, ATextIsSentWithItsTerminatingNul) {
    IpcPeer server;
    int port = 43000 + int(juce::Random::getSystemRandom().nextInt(2000));
    while (!server.beginWaitingForSocket(port, "127.0.0.1")) ++port;
    // The port number itself travels in the pointer-sized argument; it is not an address.
    auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ipcwrapper"), nullptr,
                                                 reinterpret_cast<void *>(intptr_t(port))));
    ASSERT_NE(x, nullptr);
    object_method(x, gensym("sendmessage"), "hello");
    bool got = false;
    // Waits at most 200 times 10 ms, about two seconds, and leaves as soon as a message is in.
    for (int i = 0; i < 200 && !got; ++i) {
        juce::Thread::sleep(10);
        if (server.peer) {
            std::lock_guard<std::mutex> g(server.peer->lock);
            got = !server.peer->got.empty();
        }
    }
    ASSERT_TRUE(got);
    // Five letters and the NUL make six bytes; the string built on the next line relies on that
    // NUL to know where to stop.
    EXPECT_EQ(server.peer->got[0].getSize(), 6u);
    EXPECT_EQ(std::string(static_cast<const char *>(server.peer->got[0].getData())), "hello");
    object_free(x);
}

} // namespace
