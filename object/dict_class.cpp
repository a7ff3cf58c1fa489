// The messages of the "dict" box: each does its work on the bound
// dictionary and answers through the outlets: 0 sends "dictionary" and the
// name, 1 the values, sizes and types of keys, 2 key lists and "contains",
// 3 the names of the registered dictionaries.
#include <cstring>
#include <vector>

#include "object/dict_object.h"
#include "object/dictionary_record.h"
#include "object/dictobj_internal.h"
#include "object/inlet_info.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/object.h"

// Turns the box's messages into calls on the shared dict functions and sends their results to the
// outlets. addDictMessages ties each handler to its message name and to a list of argument types.
// That list has to agree with the handler's C++ signature, because the cast to method hides the
// signature from the compiler. Single keys arrive as symbols and are wrapped in an atom, the form
// in which the shared functions take them. dict_okclose is declared outside the namespace because
// it is defined at global scope.
void dict_okclose(t_dict_object *x, void *, int16_t *code);

namespace tessel::object {

namespace {

// Outlet counts are 16 bits wide, so longer lists are cut at 32767. A bare cast would wrap: 40000
// would become -25536.
int16_t count16(size_t n) { return int16_t(n > size_t(INT16_MAX) ? INT16_MAX : n); }

t_atom symAtom(t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    return a;
}

// Just the name travels, so a receiver has to look the dictionary up under it.
void sendName(t_dict_object *x) {
    t_atom a = symAtom(x->name);
    outlet_anything(x->outlets[0], gensym("dictionary"), 1, &a);
}

// A list of symbols as a message named by the first.
void sendSymbols(t_outlet *out, const std::vector<t_symbol *> &symbols) {
    // Nothing is sent for an empty list, so "getkeys" on a dictionary without keys gives no
    // message. The check also protects symbols[0] below.
    if (symbols.empty()) return;
    std::vector<t_atom> rest;
    // The first symbol becomes the message name and the rest its arguments: keys a, b, c leave as
    // message "a" with b and c. A single key leaves with no arguments.
    for (size_t i = 1; i < symbols.size(); ++i) rest.push_back(symAtom(symbols[i]));
    outlet_anything(out, symbols[0], count16(rest.size()), rest.data());
}

void sendKeyWith(t_outlet *out, t_symbol *key, const t_atom &value) {
    // outlet_anything is given a writable atom, so the const value is copied first.
    t_atom v = value;
    outlet_anything(out, key, 1, &v);
}

void dictBang(t_dict_object *x) { sendName(x); }

// Copies the contents of the named dictionary into the one already bound. The object's own name
// and dictionary pointer stay as they are, so others sharing that name see the new contents.
void dictDictionary(t_dict_object *x, t_symbol *name) {
    // A dictionary arriving under our own name is already ours.
    if (name && name != x->name) {
        // The count taken here is given back by dictobj_release after the copy. An unknown name
        // leaves the contents alone, but the sending and the notification below still happen.
        t_dictionary *source = dictobj_findregistered_retain(name);
        if (source) {
            dictionary_clone_to_existing(source, x->dictionary);
            dictobj_release(source);
        }
    }
    // Inlet 0 copies and sends. The other inlet stores without output, yet the change is still
    // announced.
    if (proxy_getinlet(&x->ob) == 0) sendName(x);
    dictNotify(x, x->dictionary);
}

void dictCloneMessage(t_dict_object *x, t_symbol *name) { dictCloneFrom(x, name); }
void dictClearMessage(t_dict_object *x) { dictClear(x); }

void dictGetMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc <= 0) return;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // When there is no value for the key, outlet 1 stays silent.
    if (!dictGet(x, argv, &n, &av)) return;
    dictobjOutletAtoms(x->outlets[1], dictKeySymbol(argv), n, av);
}

// "set" and "replace" share dictSet and differ just in the last flag.
void dictSetMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) { dictSet(x, argc, argv, false); }
void dictReplaceMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) { dictSet(x, argc, argv, true); }
void dictAppendMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) { dictAppend(x, argc, argv); }

void dictRemoveMessage(t_dict_object *x, t_symbol *key) {
    t_atom a = symAtom(key);
    dictRemove(x, &a);
}

void dictContainsMessage(t_dict_object *x, t_symbol *key) {
    t_atom a = symAtom(key);
    // Answers 1 or 0 in either case, whereas "getsize" and "gettype" send nothing when they have
    // no result.
    outlet_int(x->outlets[2], dictContains(x, &a) ? 1 : 0);
}

void dictGetSizeMessage(t_dict_object *x, t_symbol *key) {
    t_atom a = symAtom(key);
    t_atom_long n = dictGetSize(x, &a);
    // A negative size means no answer. Zero passes the check and is sent.
    if (n < 0) return;
    t_atom count;
    atom_setlong(&count, n);
    sendKeyWith(x->outlets[1], key, count);
}

void dictGetTypeMessage(t_dict_object *x, t_symbol *key) {
    t_atom a = symAtom(key);
    t_symbol *type = dictGetType(x, &a);
    if (!type) return;
    sendKeyWith(x->outlets[1], key, symAtom(type));
}

void dictGetKeysMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Without an argument the keys come unsorted; "getkeys 1" asks for them sorted.
    bool sorted = argc > 0 && atom_getlong(argv) != 0;
    sendSymbols(x->outlets[2], dictGetKeys(x, sorted));
}

void dictGetNamesMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    bool all = argc > 0 && atom_getlong(argv) != 0;
    sendSymbols(x->outlets[3], dictGetNames(all));
}

void dictParseMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) { dictParse(x, argc, argv); }
void dictSetParseMessage(t_dict_object *x, t_symbol *, t_atom_long argc, t_atom *argv) { dictSetParse(x, argc, argv); }

// Null means that no file was named, which makes dictRead show the open dialog.
t_symbol *fileArgument(t_atom_long argc, t_atom *argv) {
    if (argc <= 0 || !argv) return nullptr;
    return dictKeySymbol(argv);
}

void dictReadMessage(t_dict_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // The message name goes along because dictRead treats "readany" differently: it adds no suffix
    // to the file name.
    dictRead(x, s, fileArgument(argc, argv));
}

void dictWriteMessage(t_dict_object *x, t_symbol *name) { dictWrite(x, name); }
void dictWriteAgainMessage(t_dict_object *x) { dictWriteAgain(x); }
void dictPullMessage(t_dict_object *x, t_symbol *name) { dictPullFromColl(x, name); }
void dictPushMessage(t_dict_object *x, t_symbol *name) { dictPushToColl(x, name); }
void dictEditMessage(t_dict_object *x) { dictEdit(x); }

void dictWclose(t_dict_object *x) {
    // x->editor is not cleared here. That happens in dictEditorClose, which "edclose" reaches.
    if (x->editor) object_method(x->editor, gensym("wclose"));
}

// The editor's text, its length and the editor itself, which is closing.
void dictEdclose(t_dict_object *x, t_handle, t_atom_long, t_object *editor) { dictEditorClose(x, editor); }

t_symbol *dictGetSyntax(t_dict_object *) { return gensym(".js"); }

void dictAppendToDictionary(t_dict_object *x, t_dictionary *box) {
    // With embed off nothing is stored in the box, so the contents are not saved with it.
    if (!x->embed || !box) return;
    // A clone is stored, so the box dictionary never shares the live one, which is held by count
    // and outlives the save. The key "data" is the one dictObjectNew looks for when it restores
    // the contents.
    if (t_dictionary *copy = dictionary_clone(x->dictionary))
        dictionary_appenddictionary(box, gensym("data"), reinterpret_cast<t_object *>(copy));
}

void dictAssist(t_dict_object *, void *, int32_t m, int32_t a, char *s) {
    static const char *inlets[] = {"dictionary input clones and sends, bang sends",
                                   "dictionary input clones but does not send"};
    static const char *outlets[] = {"dictionary", "value for an invidual key in response to the 'get' message",
                                    "list of keys in response to 'getkeys' message",
                                    "list of dictionaries in response to 'getnames' message"};
    if (!s) return;
    // An index outside the tables falls back to this empty text, so the caller's buffer is filled
    // whatever it asks for.
    const char *text = "";
    if (m == 1 && a >= 0 && a < 2) text = inlets[a];
    else if (m == 2 && a >= 0 && a < 4) text = outlets[a];
    // The caller must provide at least 512 bytes.
    std::snprintf(s, 512, "%s", text);
}

void dictInletInfo(t_dict_object *, void *, int32_t index, char *t) { standardInletInfo(index, t); }

t_max_err dictGetValueOf(t_dict_object *x, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    // A caller's array with room for one atom or more is reused. Otherwise a single atom is
    // allocated with sysmem_newptr and passes to the caller.
    if (*ac <= 0 || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_GENERIC;
    }
    *ac = 1;
    // The atom points to the live dictionary, not to a copy, and no count is taken for it here.
    // The reported length is 1 even if the caller offered, say, 4 atoms.
    atom_setobj(*av, x->dictionary);
    return KERNEL_ERR_NONE;
}

t_max_err dictSetValueOf(t_dict_object *x, t_atom_long ac, t_atom *av) {
    // Anything but a dictionary object in the first atom is refused before the contents are
    // touched.
    if (ac <= 0 || !av || av->a_type != ATOMTYPE_OBJ || !isDictionary(av->a_w.w_obj)) return KERNEL_ERR_GENERIC;
    auto *d = reinterpret_cast<t_dictionary *>(av->a_w.w_obj);
    // The dictionary that dictGetValueOf hands out may come straight back; it is not cloned onto
    // itself, but the name is still sent.
    if (d != x->dictionary) dictionary_clone_to_existing(d, x->dictionary);
    sendName(x);
    return KERNEL_ERR_NONE;
}

} // namespace

void addDictMessages(t_class *c) {
    // The lambda erases the signature, so a change to a handler's parameters needs the matching
    // change in its type list below.
    auto M = [](auto f) { return reinterpret_cast<method>(f); };
    class_addmethod(c, M(dictBang), "bang", 0);
    class_addmethod(c, M(dictDictionary), "dictionary", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictCloneMessage), "clone", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictClearMessage), "clear", 0);
    class_addmethod(c, M(dictGetMessage), "get", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictSetMessage), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictReplaceMessage), "replace", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictAppendMessage), "append", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictRemoveMessage), "remove", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictContainsMessage), "contains", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictGetSizeMessage), "getsize", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictGetTypeMessage), "gettype", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictGetKeysMessage), "getkeys", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictGetNamesMessage), "getnames", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictParseMessage), "parse", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(dictSetParseMessage), "setparse", ATOMTYPE_GIMME, 0);
    // One handler serves the three names and receives the one used as its symbol argument.
    for (const char *name : {"read", "readany", "import"})
        class_addmethod(c, M(dictReadMessage), name, ATOMTYPE_GIMME, 0);
    // The name is optional here; without one, dictWrite goes to the save dialog.
    class_addmethod(c, M(dictWriteMessage), "write", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(dictWriteMessage), "export", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(dictWriteAgainMessage), "writeagain", 0);
    class_addmethod(c, M(dictPullMessage), "pull_from_coll", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictPushMessage), "push_to_coll", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(dictEditMessage), "edit", 0);
    // ATOMTYPE_CANT marks entries called from code with native arguments such as pointers, which a
    // patcher message cannot supply.
    class_addmethod(c, M(dictEditMessage), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictWclose), "wclose", 0);
    class_addmethod(c, M(dict_okclose), "okclose", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictEdclose), "edclose", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictGetSyntax), "getsyntax", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictAppendToDictionary), "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictInletInfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictGetValueOf), "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(dictSetValueOf), "setvalueof", ATOMTYPE_CANT, 0);
}

} // namespace tessel::object
