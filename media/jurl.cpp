// "jurl": a URL fetched from a request dictionary, at once on the caller's
// thread (the body comes back through an out-pointer) or on a worker thread
// named "url", whose response reaches a receiver's method on the main
// thread. The response carries the server's real status (0 when no
// connection was made). A receiver freed while its request runs is simply
// not called: the jurl object goes idle and stays its creator's to free.
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <memory>

#include "media/jurl.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

// Null until jurl_initclass has run, which also uses it to tell a repeated call.
t_class *jurlClass = nullptr;
t_symbol *sym(const char *s) { return gensym(s); }

class ConnectionWorker;

// The worker is owned and null until the first request with a receiver. It stays after its thread
// ends, until the next such request or jurlFree deletes it.
struct t_jurl {
    t_object ob;
    ConnectionWorker *worker;
};

// As a juce::Message it can be posted, and the queue then owns it; the direct fetch uses one on
// the stack and never posts it.
struct Response : juce::Message {
    int status = 0;
    juce::MemoryBlock body;
    juce::StringPairArray headers;
};

// The content type in mime is used only when post is set.
struct Request {
    juce::URL url;
    bool post = false;
    std::string mime;
};

// The whole response of a request: its status, body and headers.
void fetch(const Request &r, Response &out) {
    // The options hold pointers into out, filled as the connection is made, so status and headers
    // are set apart from the body.
    auto options = juce::URL::InputStreamOptions(r.post ? juce::URL::ParameterHandling::inPostData
                                                        : juce::URL::ParameterHandling::inAddress)
                       .withResponseHeaders(&out.headers)
                       .withStatusCode(&out.status)
                       .withConnectionTimeoutMs(20000)
                       .withExtraHeaders(r.post ? juce::String("Content-Type: ") + juce::String::fromUTF8(r.mime.c_str())
                                                : juce::String());
    // With no stream the body stays empty.
    if (std::unique_ptr<juce::InputStream> in = r.url.createInputStream(options)) in->readIntoMemoryBlock(out.body);
}

class ConnectionWorker : public juce::Thread, public juce::MessageListener {
public:
    // Attaching the jurl object to the receiver is what brings the receiver's "free" to
    // jurlNotify, so the worker learns when its pointer goes stale.
    ConnectionWorker(Request r, t_jurl *creator, t_object *receiver, t_symbol *method)
        : juce::Thread("url"), request_(std::move(r)), creator_(creator), receiver_(receiver), method_(method) {
        if (receiver_) object_attach_byptr(creator_, receiver_);
    }
    // The thread is stopped first because run reads request_ and posts through this object. A
    // response still queued is then dropped, as JUCE's messages refer to their listener weakly.
    ~ConnectionWorker() override {
        stopThread(5000);
        if (receiver_) detachFromReceiver();
    }
    // Runs on the worker thread and never touches receiver_, so the receiver can be forgotten
    // while the fetch goes on. The message queue takes over the response.
    void run() override {
        auto *response = new Response;
        fetch(request_, *response);
        postMessage(response);
    }
    // Runs on the message thread. The receiver's method gets the jurl object, the body text, a
    // table of headers and the status; text and table last only for the call, so the method must
    // copy what it keeps.
    void handleMessage(const juce::Message &m) override {
        const auto &r = static_cast<const Response &>(m);
        if (!receiver_) return;
        t_hashtab *headers = hashtab_new(0);
        hashtab_flags(headers, COLLFLAG_DATA);
        for (int i = 0; i < r.headers.size(); ++i)
            hashtab_storesym(headers, gensym(r.headers.getAllKeys()[i].toRawUTF8()),
                             gensym(r.headers.getAllValues()[i].toRawUTF8()));
        // The copy adds the closing zero that the raw body lacks. No length is passed on, so a
        // receiver reading it as a C string stops at the first zero byte.
        std::string text(static_cast<const char *>(r.body.getData()), r.body.getSize());
        object_method(receiver_, method_, creator_, text.c_str(), headers, reinterpret_cast<void *>(intptr_t(r.status)));
        object_free(headers);
    }
    t_object *receiver() const { return receiver_; }
    // Detaching comes first because it looks the receiver up by the pointer that is cleared next.
    // The null then stops both handleMessage and a second detach in the destructor.
    void forgetReceiver() {
        detachFromReceiver();
        receiver_ = nullptr;
    }

private:
    // Detaching needs the receiver's namespace and name; one that is not registered is passed
    // over.
    void detachFromReceiver() {
        t_symbol *ns = nullptr, *name = nullptr;
        if (object_findregisteredbyptr(&ns, &name, receiver_) == KERNEL_ERR_NONE) object_detach(ns, name, creator_);
    }

    Request request_;
    t_jurl *creator_;
    t_object *receiver_;
    t_symbol *method_;
};

// The request's text value of a key: a symbol, or a string entry (which
// becomes a symbol in the dictionary).
t_symbol *textEntry(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    // A missing key and a failed read both give null, so callers need one test only.
    if (dictionary_hasentry(d, sym(key)) && dictionary_getsym(d, sym(key), &s) == KERNEL_ERR_NONE) return s;
    return nullptr;
}

// The unique name keeps objects apart in the shared "nobox" namespace.
void *jurlNew() {
    auto *x = static_cast<t_jurl *>(object_alloc(jurlClass));
    if (!x) return nullptr;
    x->worker = nullptr;
    object_register(sym("nobox"), symbol_unique(), x);
    return x;
}

void jurlFree(t_jurl *x) {
    delete x->worker;
    x->worker = nullptr;
}

// A receiver wins over out: with both given, the fetch runs on the worker and *out stays null.
// With neither, nothing is fetched. The return value is null in every case.
void *jurlDictionary(t_jurl *x, t_dictionary *d, char **out) {
    if (out) *out = nullptr;
    // Only a running thread counts as busy; a finished worker is replaced further down.
    if (x->worker && x->worker->isThreadRunning()) {
        error("url is busy");
        return nullptr;
    }
    t_symbol *address = d ? textEntry(d, "url") : nullptr;
    if (!address) {
        object_error(&x->ob, "dictionary: no url");
        return nullptr;
    }
    Request r;
    r.url = juce::URL(juce::String::fromUTF8(address->s_name));
    t_object *params = nullptr;
    if (dictionary_getdictionary(d, sym("params"), &params) == KERNEL_ERR_NONE && params) {
        auto *pd = reinterpret_cast<t_dictionary *>(params);
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys(pd, &n, &keys);
        for (t_atom_long i = 0; i < n; ++i) {
            // Called for its side effect: it turns a string entry into a symbol, so that the atom
            // read next holds text.
            if (dictionary_entryisstring(pd, keys[i])) textEntry(pd, keys[i]->s_name);
            t_atom a;
            if (dictionary_getatom(pd, keys[i], &a) != KERNEL_ERR_NONE) continue;
            t_atom_long size = 0;
            char *text = nullptr;
            atom_gettext(1, &a, &size, &text, 2);
            // withParameter returns a new URL, hence the assignment. On a GET, q "cats" and page 2
            // end up as ?q=cats&page=2.
            r.url = r.url.withParameter(juce::String::fromUTF8(keys[i]->s_name), juce::String::fromUTF8(text ? text : ""));
            if (text) sysmem_freeptr(text);
        }
        dictionary_freekeys(pd, n, keys);
    }
    // The presence of "postdata" alone makes this a POST; its type falls back to JSON when none is
    // given.
    if (t_symbol *postdata = textEntry(d, "postdata")) {
        t_symbol *mime = textEntry(d, "postdatamimetype");
        r.url = r.url.withPOSTData(juce::String::fromUTF8(postdata->s_name));
        r.mime = mime ? mime->s_name : "application/json";
        r.post = true;
    }
    t_object *receiver = nullptr;
    dictionary_getobject(d, sym("receiver"), &receiver);
    if (receiver) {
        t_symbol *method = textEntry(d, "receiver_method");
        if (!method || !*method->s_name) method = sym("response");
        // The old worker must go before the new one attaches: its destructor detaches this object
        // from its receiver, and if both requests name the same one, the reverse order would undo
        // the new attachment.
        delete x->worker;
        x->worker = new ConnectionWorker(std::move(r), x, receiver, method);
        x->worker->startThread();
    } else if (out) {
        Response response;
        fetch(r, response);
        if (response.body.getSize() > 0) {
            const size_t n = response.body.getSize();
            // One byte more than the body for the closing zero: 5 bytes take a block of 6. The
            // block passes to the caller. An empty body or a failed connection leaves *out null.
            if (auto *block = static_cast<char *>(sysmem_newptr(long(n + 1)))) {
                std::memcpy(block, response.body.getData(), n);
                block[n] = 0;
                *out = block;
            }
        }
    }
    return nullptr;
}

// The sender is compared with the current worker's receiver, so a "free" from another object
// changes nothing.
t_max_err jurlNotify(t_jurl *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg == sym("free") && x->worker && sender == x->worker->receiver()) x->worker->forgetReceiver();
    return KERNEL_ERR_NONE;
}

} // namespace

void jurl_initclass() {
    if (jurlClass) return;
    t_class *c = class_new("jurl", reinterpret_cast<method>(jurlNew), reinterpret_cast<method>(jurlFree),
                           int32_t(sizeof(t_jurl)), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(jurlDictionary), "dictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(jurlNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), c);
    // Set last, once the class has its methods and is registered.
    jurlClass = c;
}

} // namespace tessel::media
