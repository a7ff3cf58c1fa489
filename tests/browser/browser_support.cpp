// The browser tests' file database, model client and entry readers.
#include "browser/browser_support.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "browser/file_database.h"
#include "support/queue_drain.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the address sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__,
// so both are asked and set the same macro.
#define TESSEL_BROWSER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_BROWSER_ASAN 1
#endif
#ifdef TESSEL_BROWSER_ASAN
// The engine plug-in pulls in libTesselAPI beside this program's own copy
// of the core, whose exported interface it binds to: the library's few
// exported variables are then defined twice, which the one-definition
// check would stop the run for.
extern "C" const char *__asan_default_options() { return "detect_odr_violation=0"; }
#endif

namespace tessel::test {

namespace {

// The text columns of "_things". The table is created from this list, so a row given to add() may
// name only these or "_id".
constexpr const char *kColumns[] = {"_filename", "_path", "_name", "_kind",  "_type", "_typedesc",
                                    "_status",   "_package", "_tags", "_text", "_meta", "_desc"};

// The object header comes first, so a t_object pointer and a Client pointer can be cast into each
// other. "last" is a borrowed pointer that nothing here frees.
struct Client {
    t_object ob;
    int notices;
    t_dictionary *last;
};

t_class *clientClass = nullptr;

// Counts only "results" and passes over other messages. The dictionary is kept as the pointer that
// came, not copied, so a test can tell by comparing pointers that the same results were announced
// again.
void *clientNotify(Client *x, t_symbol *, t_symbol *message, void *, void *data) {
    if (message == gensym("results")) {
        ++x->notices;
        x->last = static_cast<t_dictionary *>(data);
    }
    return nullptr;
}

Client *clientOf(t_object *o) { return reinterpret_cast<Client *>(o); }

// The engine plug-in is found by its class name on the search path.
void findEngine() {
    // Set once per process, so the folder goes on the search path once however many databases the
    // tests make.
    static bool added = false;
    if (!added) path_addnamed(PATHLIST_SEARCH, TESSEL_ENGINE_DIR, 0);
    added = true;
}

// The plug-in brings libTesselAPI in with it. Held loaded to the end, so the
// blocks its own start-up made stay reachable when the plug-ins are
// unloaded at shutdown.
void holdInterfaceLibrary() {
    // RTLD_NOLOAD gives a handle only to a library that is already in, and the static keeps the
    // first answer for good. The first call must therefore come after db_open has loaded the
    // plug-in.
    static void *held = dlopen("libTesselAPI.so", RTLD_LAZY | RTLD_NOLOAD);
    (void)held;
}

} // namespace

FileDatabase::FileDatabase() {
    findEngine();
    // An early return here leaves the browsers' file database unset.
    if (!folder_.made() || db_open(gensym("browsertest"), folder_.file("things.db").c_str(), &db_) != 0) return;
    std::string create = "CREATE TABLE _things (_id INTEGER PRIMARY KEY";
    for (const char *c : kColumns) create += std::string(", ") + c + " TEXT";
    create += ")";
    if (db_query_direct(db_, nullptr, create.c_str()) != 0) db_close(&db_);
    holdInterfaceLibrary();
    browser::setFileDatabase(db_);
}

FileDatabase::~FileDatabase() {
    // The browsers let go of the database before it is closed. The folder is a member, so it
    // outlives this body and the file is closed before the folder goes.
    browser::setFileDatabase(nullptr);
    db_close(&db_);
}

void FileDatabase::add(const ThingRow &given) {
    ThingRow row = given;
    // emplace keeps a _status the test gave, such as "deleted". Otherwise the column would be
    // NULL, which a condition like _status = '' doesn't match.
    row.emplace("_status", "");
    std::string names, values;
    // Names and values grow in the same pass, so they stay paired. A row with only _filename
    // "o'kick.wav" gives (_filename, _status) VALUES ('o''kick.wav', '').
    for (const auto &[column, value] : row) {
        names += (names.empty() ? "" : ", ") + column;
        // Quoted the SQL way: db_query_literals binds it whatever it holds.
        std::string quoted = "'";
        for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        values += (values.empty() ? "" : ", ") + quoted + "'";
    }
    ASSERT_EQ(db_query_literals(db_, nullptr, ("INSERT INTO _things (" + names + ") VALUES (" + values + ")").c_str()),
              0);
}

// A failed query is reported with its text and gives an empty list if no result was made. A NULL
// value reads "<null>", apart from an empty text.
std::vector<std::string> firstColumn(t_database *db, const std::string &sql) {
    std::vector<std::string> out;
    t_db_result *r = nullptr;
    EXPECT_EQ(db_query_literals(db, &r, sql.c_str()), 0) << sql;
    for (long i = 0, n = r ? db_result_numrecords(r) : 0; i < n; ++i) {
        const char *v = db_result_string(r, i, 0);
        out.emplace_back(v ? v : "<null>");
    }
    if (r) object_free(r);
    return out;
}

ModelClient::ModelClient() {
    if (!clientClass) {
        clientClass = class_new("browser_test_client", nullptr, nullptr, int32_t(sizeof(Client)), nullptr, 0);
        class_addmethod(clientClass, reinterpret_cast<method>(clientNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), clientClass);
    }
    model_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("browsermodel")));
    client_ = static_cast<t_object *>(object_alloc(clientClass));
    if (model_ && client_) object_attach_byptr(client_, model_);
}

// Detached before it is freed, so the model has no freed client left to notify.
ModelClient::~ModelClient() {
    if (model_ && client_) object_detach_byptr(client_, model_);
    if (client_) object_free(client_);
    if (model_) object_free(model_);
}

void ModelClient::send(t_dictionary *query) { object_method(model_, gensym("query"), query); }

// The query dictionary is freed right after sending, before the debounced run takes place in
// waitForResults(). After a timeout the test is marked failed and the earlier results, or null,
// come back.
t_dictionary *ModelClient::run(t_symbol *category, const char *text, t_dictionary *extra, const char *classnamespace) {
    t_dictionary *q = dictionary_new();
    dictionary_appendsym(q, gensym("category"), category);
    dictionary_appendsym(q, gensym("text"), gensym(text));
    dictionary_appendsym(q, gensym("classnamespace"), gensym(classnamespace));
    if (extra) dictionary_appenddictionary(q, gensym("extra"), reinterpret_cast<t_object *>(extra));
    send(q);
    object_free(q);
    EXPECT_TRUE(waitForResults());
    return lastResults();
}

bool ModelClient::waitForResults() {
    // Only notices after this point count, so call this after send() and before anything else runs
    // the scheduler. Three queries sent in a row can then end in one notice.
    const int before = notices();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Due clocks fire first and the queue is drained after them, so work a clock puts there is
        // done in the same pass.
        scheduler_run(scheduler_fromobject(nullptr), tessel_clock_gettime());
        drainQueue();
        if (notices() > before) return true;
    }
    return false;
}

int ModelClient::notices() const { return client_ ? clientOf(client_)->notices : 0; }
t_dictionary *ModelClient::lastResults() const { return client_ ? clientOf(client_)->last : nullptr; }

std::vector<t_dictionary *> entriesOf(t_dictionary *results) {
    std::vector<t_dictionary *> out;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!results || dictionary_getatoms(results, gensym("results"), &ac, &av) != 0) return out;
    for (t_atom_long i = 0; i < ac; ++i) out.push_back(reinterpret_cast<t_dictionary *>(atom_getobj(av + i)));
    return out;
}

std::vector<std::string> valuesOf(t_dictionary *results, const char *key) {
    std::vector<std::string> out;
    for (t_dictionary *e : entriesOf(results)) {
        t_symbol *s = nullptr;
        dictionary_getsym(e, gensym(key), &s);
        // A missing value still takes a place, so lists read for different keys line up entry by
        // entry. An empty symbol stays "", as with the kind of "kick.wav".
        out.emplace_back(s ? s->s_name : "<none>");
    }
    return out;
}

std::string ownerQuery(t_object *owner, const char *text, t_dictionary *extra) {
    char *sql = nullptr;
    // The owner is handed a dictionary even when the test gives none; only the one made here is
    // freed.
    t_dictionary *empty = extra ? nullptr : dictionary_new();
    object_method(owner, gensym("query"), gensym(text), extra ? extra : empty, &sql);
    if (empty) object_free(empty);
    // An owner that makes its own rows sets no text, which reads "<null>".
    return sql ? sql : "<null>";
}

// The text goes in as an argument, so a percent sign in it isn't taken for a format.
t_dictionary *dict(const char *text) { return dictionary_sprintf("%s", text); }

t_object *patcherWithSettings(const char *settings) {
    t_dictionary *d = dict(settings);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

std::string dictSymbolOf(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    return d && dictionary_getsym(d, gensym(key), &s) == 0 && s ? s->s_name : "<none>";
}

std::vector<std::string> tabLabels(t_dictionary *tabs) {
    std::vector<std::string> out;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!tabs || dictionary_getatoms(tabs, gensym("tabs"), &ac, &av) != 0) return out;
    for (t_atom_long i = 0; i < ac; ++i) {
        t_symbol *s = nullptr;
        dictionary_getsym(reinterpret_cast<t_dictionary *>(atom_getobj(av + i)), gensym("label"), &s);
        out.emplace_back(s ? s->s_name : "<none>");
    }
    return out;
}

} // namespace tessel::test
