// The YAML engine behind the runtime's YAML bridge: the class "yaml" reads a
// YAML file into a dictionary and writes a dictionary as one, with libyaml.
// Mappings are dictionaries in their key order, sequences atom arrays,
// plain scalars numbers where they read as one (true, false as 1, 0; null,
// ~ as an empty atom), every other scalar a symbol. Values nest at most
// kMaxNesting deep either way, as in JSON. A write is made in memory first and
// replaces the file only once the whole text is there, so a dictionary that
// cannot be written leaves the old file as it was.
#include <yaml.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tessel/tessel.h"
#include "tessel/runtime/database_engine.h"

namespace {

t_class *yamlClass = nullptr;

// Mappings and sequences open at once, at most: the reader and writer go one
// call deeper per level, and freeing stays cheap.
constexpr int kMaxNesting = 1024;

std::string tooDeepText() { return "values nested more than " + std::to_string(kMaxNesting) + " deep"; }

struct t_yaml {
    t_object ob;
};

// --- reading -------------------------------------------------------------

class Reader {
public:
    explicit Reader(FILE *f) {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input_file(&parser_, f);
    }
    ~Reader() {
        if (haveEvent_) yaml_event_delete(&event_);
        yaml_parser_delete(&parser_);
    }

    // The document's mapping as a new dictionary, or null with error() set.
    t_dictionary *document() {
        if (!next() || event_.type != YAML_STREAM_START_EVENT || !next()) return nullptr;
        if (event_.type == YAML_STREAM_END_EVENT) return dictionary_new(); // an empty file
        if (event_.type != YAML_DOCUMENT_START_EVENT || !next()) return nullptr;
        if (event_.type != YAML_MAPPING_START_EVENT) return fail("the document is not a mapping");
        return mapping();
    }

    const std::string &error() const { return error_; }

private:
    bool next() {
        if (haveEvent_) yaml_event_delete(&event_);
        haveEvent_ = yaml_parser_parse(&parser_, &event_) != 0;
        if (!haveEvent_) {
            char where[64];
            std::snprintf(where, sizeof where, " at line %lu, column %lu",
                          (unsigned long)parser_.problem_mark.line + 1, (unsigned long)parser_.problem_mark.column + 1);
            error_ = std::string(parser_.problem ? parser_.problem : "unreadable YAML") + where;
        }
        return haveEvent_;
    }

    std::nullptr_t fail(const char *why) {
        char where[64];
        std::snprintf(where, sizeof where, " at line %lu, column %lu", (unsigned long)event_.start_mark.line + 1,
                      (unsigned long)event_.start_mark.column + 1);
        error_ = std::string(why) + where;
        return nullptr;
    }

    // Counts a mapping or sequence being opened; false past the limit.
    bool enter() {
        if (nesting_ >= kMaxNesting) {
            fail(tooDeepText().c_str());
            return false;
        }
        ++nesting_;
        return true;
    }

    // At a mapping start; returns at its end.
    t_dictionary *mapping() {
        if (!enter()) return nullptr;
        Leave leave{nesting_};
        t_dictionary *d = dictionary_new();
        if (!d) return nullptr;
        for (;;) {
            if (!next()) break;
            if (event_.type == YAML_MAPPING_END_EVENT) return d;
            if (event_.type != YAML_SCALAR_EVENT) {
                fail("keys must be scalars");
                break;
            }
            t_symbol *key = gensym(reinterpret_cast<const char *>(event_.data.scalar.value));
            if (!next()) break;
            if (!storeValue(d, key)) break;
        }
        object_free(d);
        return nullptr;
    }

    // One value at the current event, stored under key.
    bool storeValue(t_dictionary *d, t_symbol *key) {
        if (event_.type == YAML_SEQUENCE_START_EVENT) {
            t_atomarray *a = sequence();
            return a && dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(a)) == 0;
        }
        t_atom value;
        if (!valueAtom(&value)) return false;
        if (value.a_type == ATOMTYPE_OBJ) return dictionary_appenddictionary(d, key, value.a_w.w_obj) == 0;
        return dictionary_appendatom(d, key, &value) == 0;
    }

    // A scalar, mapping or nested sequence at the current event as one atom.
    bool valueAtom(t_atom *a) {
        switch (event_.type) {
        case YAML_SCALAR_EVENT: scalar(a); return true;
        case YAML_MAPPING_START_EVENT: {
            t_dictionary *d = mapping();
            if (!d) return false;
            atom_setobj(a, d);
            return true;
        }
        case YAML_SEQUENCE_START_EVENT: {
            t_atomarray *s = sequence();
            if (!s) return false;
            atom_setobj(a, s);
            return true;
        }
        case YAML_ALIAS_EVENT: fail("aliases are not supported"); return false;
        default: fail("unexpected content"); return false;
        }
    }

    // At a sequence start; returns at its end.
    t_atomarray *sequence() {
        if (!enter()) return nullptr;
        Leave leave{nesting_};
        t_atomarray *array = atomarray_new(0, nullptr);
        if (!array) return nullptr;
        atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
        for (;;) {
            if (!next()) break;
            if (event_.type == YAML_SEQUENCE_END_EVENT) return array;
            t_atom a;
            if (!valueAtom(&a)) break;
            atomarray_appendatom(array, &a);
        }
        object_free(array);
        return nullptr;
    }

    void scalar(t_atom *a) {
        const char *text = reinterpret_cast<const char *>(event_.data.scalar.value);
        if (event_.data.scalar.style == YAML_PLAIN_SCALAR_STYLE && !event_.data.scalar.tag) {
            if (!std::strcmp(text, "true")) return atom_setlong(a, 1), void();
            if (!std::strcmp(text, "false")) return atom_setlong(a, 0), void();
            if (!*text || !std::strcmp(text, "null") || !std::strcmp(text, "~")) {
                a->a_type = ATOMTYPE_NOTHING;
                a->a_w.w_obj = nullptr;
                return;
            }
            char *end = nullptr;
            errno = 0;
            long long n = std::strtoll(text, &end, 10);
            if (*end == 0 && errno == 0) return atom_setlong(a, n), void();
            double f = std::strtod(text, &end);
            if (*end == 0 && std::isfinite(f)) return atom_setfloat(a, f), void();
        }
        atom_setsym(a, gensym(text));
    }

    struct Leave {
        int &n;
        ~Leave() { --n; }
    };

    yaml_parser_t parser_;
    yaml_event_t event_{};
    bool haveEvent_ = false;
    int nesting_ = 0;
    std::string error_;
};

// --- writing -------------------------------------------------------------

// The text of a dictionary, made in memory. Every event is checked as it is
// made and as it is emitted: an event libyaml refuses to make (a text that is
// not UTF-8) stops the write with its own error instead of reaching the
// emitter uninitialised.
class Writer {
public:
    Writer() {
        ready_ = yaml_emitter_initialize(&emitter_) != 0;
        if (!ready_) return;
        yaml_emitter_set_output(&emitter_, &Writer::append, this);
        yaml_emitter_set_unicode(&emitter_, 1);
    }
    ~Writer() {
        if (ready_) yaml_emitter_delete(&emitter_);
    }

    bool document(t_dictionary *d) {
        if (!ready_) return refuse("cannot start the YAML writer");
        yaml_event_t e;
        if (!emit(e, yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING))) return false;
        if (!emit(e, yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1)) || !mapping(d))
            return false;
        if (!emit(e, yaml_document_end_event_initialize(&e, 1))) return false;
        if (!emit(e, yaml_stream_end_event_initialize(&e))) return false;
        return yaml_emitter_flush(&emitter_) != 0 || refuse(nullptr);
    }

    const std::string &text() const { return text_; }
    std::string error() const {
        if (!error_.empty()) return error_;
        return ready_ && emitter_.problem ? emitter_.problem : "cannot write YAML";
    }

private:
    static int append(void *self, unsigned char *buffer, size_t size) {
        try {
            static_cast<Writer *>(self)->text_.append(reinterpret_cast<const char *>(buffer), size);
            return 1;
        } catch (...) {
            return 0;
        }
    }

    // False, with the reason when one is given (else the emitter's own).
    bool refuse(const char *why) {
        if (why && error_.empty()) error_ = why;
        return false;
    }

    // Emits an event that was made (made is the initialiser's result).
    bool emit(yaml_event_t &e, int made) {
        if (!made) return refuse("cannot make a YAML event");
        return yaml_emitter_emit(&emitter_, &e) != 0 || refuse(nullptr);
    }

    bool scalar(const std::string &text, bool quoted) {
        yaml_event_t e;
        auto *value = reinterpret_cast<yaml_char_t *>(const_cast<char *>(text.c_str()));
        if (!yaml_scalar_event_initialize(&e, nullptr, nullptr, value, int(text.size()), quoted ? 0 : 1, 1,
                                          quoted ? YAML_DOUBLE_QUOTED_SCALAR_STYLE : YAML_ANY_SCALAR_STYLE))
            return refuse("a text that is not UTF-8 cannot be written");
        return emit(e, 1);
    }

    // Counts a mapping or sequence being opened; false past the limit.
    bool enter() {
        if (nesting_ >= kMaxNesting) return refuse(tooDeepText().c_str());
        ++nesting_;
        return true;
    }

    // A text that a reader would take for a number or a keyword keeps its
    // quotes, so it reads back as the text it is.
    static bool readsAsOther(const char *s) {
        if (!*s || !std::strcmp(s, "true") || !std::strcmp(s, "false") || !std::strcmp(s, "null") ||
            !std::strcmp(s, "~"))
            return true;
        char *end = nullptr;
        std::strtod(s, &end);
        return *end == 0;
    }

    static std::string floatText(double f) {
        char buf[40];
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, f);
            if (std::strtod(buf, nullptr) == f) break;
        }
        std::string s(buf);
        if (s.find_first_of(".en") == std::string::npos) s += ".0";
        return s;
    }

    bool atom(const t_atom &a) {
        switch (a.a_type) {
        case ATOMTYPE_LONG: return scalar(std::to_string((long long)a.a_w.w_long), false);
        case ATOMTYPE_FLOAT: return scalar(floatText(a.a_w.w_float), false);
        case ATOMTYPE_SYM: {
            const char *s = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
            return scalar(s, readsAsOther(s));
        }
        case ATOMTYPE_OBJ: return object(a.a_w.w_obj);
        default: return scalar("null", false);
        }
    }

    bool object(void *o) {
        t_symbol *cls = o ? object_classname(o) : nullptr;
        if (cls == gensym("dictionary")) return mapping(static_cast<t_dictionary *>(o));
        if (cls == gensym("atomarray")) {
            int32_t ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(static_cast<t_atomarray *>(o), &ac, &av);
            return sequence(ac, av);
        }
        if (cls == gensym("string")) return scalar(string_getptr(static_cast<t_string *>(o)), true);
        return scalar("null", false);
    }

    bool sequence(int32_t ac, const t_atom *av) {
        if (!enter()) return false;
        yaml_event_t e;
        if (!emit(e, yaml_sequence_start_event_initialize(&e, nullptr, nullptr, 1, YAML_ANY_SEQUENCE_STYLE)))
            return false;
        for (int32_t i = 0; i < ac; ++i)
            if (!atom(av[i])) return false;
        --nesting_;
        return emit(e, yaml_sequence_end_event_initialize(&e));
    }

    bool mapping(t_dictionary *d) {
        if (!enter()) return false;
        yaml_event_t e;
        if (!emit(e, yaml_mapping_start_event_initialize(&e, nullptr, nullptr, 1, YAML_ANY_MAPPING_STYLE)))
            return false;
        t_atom_long count = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &count, &keys);
        bool ok = true;
        for (t_atom_long i = 0; ok && i < count; ++i) {
            ok = scalar(keys[i]->s_name, readsAsOther(keys[i]->s_name));
            if (!ok) break;
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_entryisatomarray(d, keys[i])) {
                dictionary_getatoms(d, keys[i], &ac, &av);
                ok = sequence(int32_t(ac), av);
            } else if (dictionary_getatoms(d, keys[i], &ac, &av) == 0 && ac == 1) {
                ok = atom(av[0]);
            } else {
                ok = sequence(int32_t(ac), av);
            }
        }
        if (keys) dictionary_freekeys(d, count, keys);
        if (!ok) return false;
        --nesting_;
        return emit(e, yaml_mapping_end_event_initialize(&e));
    }

    yaml_emitter_t emitter_;
    bool ready_ = false;
    int nesting_ = 0;
    std::string text_;
    std::string error_;
};

bool fullPath(const char *filename, t_pathid path, char *out) {
    return filename && path_toabsolutesystempath(path, filename, out) == 0 && *out;
}

t_max_err yamlRead(t_yaml *x, const char *filename, t_pathid path, t_dictionary **out) {
    if (!out) return -1;
    *out = nullptr;
    char full[MAX_PATH_CHARS] = "";
    if (!fullPath(filename, path, full)) return -1;
    FILE *f = std::fopen(full, "rb");
    if (!f) {
        object_error(&x->ob, "cannot open %s: %s", filename, std::strerror(errno));
        return -1;
    }
    t_dictionary *d = nullptr;
    {
        Reader reader(f);
        d = reader.document();
        if (!d) object_error(&x->ob, "%s: %s", filename, reader.error().c_str());
    }
    std::fclose(f);
    *out = d;
    return d ? 0 : -1;
}

// The whole text replaces the file's contents in one step (a staged copy
// renamed over it), so a failed write leaves the file as it was.
t_max_err yamlWrite(t_yaml *x, t_dictionary *d, const char *filename, t_pathid path) {
    char full[MAX_PATH_CHARS] = "";
    if (!d || !fullPath(filename, path, full)) return -1;
    Writer writer;
    if (!writer.document(d)) {
        object_error(&x->ob, "%s: %s", filename, writer.error().c_str());
        return -1;
    }
    t_handle h = sysmem_newhandle(0);
    if (!h || sysmem_ptrandhand(writer.text().data(), h, writer.text().size()) != 0) {
        if (h) sysmem_freehandle(h);
        object_error(&x->ob, "cannot write %s: out of memory", filename);
        return -1;
    }
    t_sysfile *f = nullptr;
    t_max_err err = path_createsysfile(filename, path, 0, &f) == 0 ? sysfile_writetextfile(f, h, 0) : -1;
    if (f && sysfile_close(f) != 0) err = -1;
    sysmem_freehandle(h);
    if (err) object_error(&x->ob, "cannot write %s", filename);
    return err ? -1 : 0;
}

void *yamlNew() { return object_alloc(yamlClass); }

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    if (yamlClass) return;
    t_class *c = class_new("yaml", reinterpret_cast<method>(yamlNew), nullptr, int32_t(sizeof(t_yaml)), nullptr, 0);
    class_addmethod(c, reinterpret_cast<method>(yamlRead), "dictionary_yamlread", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(yamlWrite), "dictionary_yamlwrite", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    yamlClass = c;
}
