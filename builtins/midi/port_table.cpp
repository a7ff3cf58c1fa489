// The MIDI port table: the two port lists of the port system, the exported
// functions drivers call to make and find ports, and the lookups, display
// names, renumbering, deletion and listing the rest of the MIDI code uses.
// Lookups take the first match in list order; visible positions skip ports
// marked for deletion.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "builtins/midi/port_system.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

// Finds, makes and removes the records that stand for MIDI ports. A lookup picks its list through
// portList and scans it under the lock, while code that calls out to others walks a snapshot, so
// the lock is not held during those calls. A snapshot copies addresses, not records, so no port
// may be freed while one is being walked. Removal has two steps: a caller sets marked, then
// sysmidi_deletemarked unlinks the record, tells its users and frees it. The counter here supplies
// ids from 1 upward.
std::atomic<int32_t> nextUniqueId{1};

// Display names are built in a buffer of this size, the suffix included.
constexpr size_t kDisplayNameRoom = 512;
constexpr const char *kDisabledSuffix = " (disabled)";
// The message type of system messages, which carry no channel message.
constexpr int32_t kNoMessageType = 7;

const char *driverName(t_sysmidiport *p) {
    t_mididriver *d = p ? asDriver(p->driver) : nullptr;
    return d && d->d_name ? d->d_name->s_name : "";
}

} // namespace

void PortList::append(t_sysmidiport *p) {
    std::lock_guard<std::mutex> g(lock_);
    ports_.push_back(p);
}

std::vector<t_sysmidiport *> PortList::snapshot() const {
    std::lock_guard<std::mutex> g(lock_);
    return ports_;
}

size_t PortList::size() const {
    std::lock_guard<std::mutex> g(lock_);
    return ports_.size();
}

// Once unlinked, the record belongs to the caller, who must free it. Finding and erasing happen
// under one lock, so two callers cannot take the same port.
t_sysmidiport *PortList::takeFirstMarked() {
    std::lock_guard<std::mutex> g(lock_);
    auto it = std::find_if(ports_.begin(), ports_.end(), [](t_sysmidiport *p) { return p->marked != 0; });
    if (it == ports_.end()) return nullptr;
    t_sysmidiport *p = *it;
    ports_.erase(it);
    return p;
}

// Gives null until the port system is made, which is why the lookups test for it. Any nonzero
// isinput means input.
PortList *portList(int32_t isinput) {
    t_sysmidi *sm = portSystem();
    if (!sm) return nullptr;
    return isinput ? &sm->inports : &sm->outports;
}

t_sysmidiport *visiblePort(int32_t position, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l || position < 0) return nullptr;
    int32_t n = 0;
    // The counter moves only on unmarked ports, because && stops early on marked ones. With A, B
    // (marked) and C, position 1 skips B and finds C.
    return l->findFirst([&](t_sysmidiport *p) { return !p->marked && n++ == position; });
}

int32_t visibleIndex(t_sysmidiport *port, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l) return port ? -1 : 0;
    int32_t n = 0;
    for (t_sysmidiport *p : l->snapshot()) {
        if (p->marked) continue;
        if (p == port) return n;
        ++n;
    }
    // No list member is null, so a null port runs through the loop and n ends as the count. With
    // A, B (marked) and C: C gives 1, B gives -1 and null gives 2.
    return port ? -1 : n;
}

// Unlike the visible lookups, this one and offsetToPort also match ports marked for deletion.
t_sysmidiport *abbrevToPort(int32_t abbrev, int32_t isinput) {
    PortList *l = portList(isinput);
    return l ? l->findFirst([&](t_sysmidiport *p) { return p->abbrev == abbrev; }) : nullptr;
}

t_sysmidiport *offsetToPort(int32_t offset, int32_t isinput) {
    PortList *l = portList(isinput);
    return l ? l->findFirst([&](t_sysmidiport *p) { return p->offset == offset; }) : nullptr;
}

// Looks among the input ports only. An unknown id gives 0, which cannot be told from a port whose
// offset is 0.
int32_t idToOffset(int32_t id) {
    t_sysmidiport *p = sysmidi_idtoport(id, 1);
    return p ? p->offset : 0;
}

t_sysmidiport *fragmentToPort(const char *text, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l) return nullptr;
    if (!text) text = "";
    return l->findFirst([&](t_sysmidiport *p) {
        return !p->marked && p->name && std::strstr(p->name->s_name, text) != nullptr;
    });
}

// An exact name wins over a letter, so a port named "c" is found before the port of abbreviation 3
// ('c' is 99, less 96). If neither matches, the first port's id comes back with found false, so
// callers have to test found to notice the fallback. An empty list gives id -1.
Resolved resolvePort(t_symbol *s, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l || !s) return {0, 0, false};
    if (t_sysmidiport *p = sysmidi_nametoport(s, isinput)) return {p->id, p->abbrev, true};
    const char *t = s->s_name;
    if (t[0] && !t[1]) {
        // Only the lower-case letters are abbreviations; anything else
        // finds no port of abbreviation (c - 96).
        int32_t letter = static_cast<unsigned char>(t[0]) - 96;
        if (t_sysmidiport *p = abbrevToPort(letter, isinput)) return {p->id, int16_t(letter), true};
    }
    std::vector<t_sysmidiport *> all = l->snapshot();
    if (all.empty()) return {-1, 0, false};
    return {all.front()->id, 0, false};
}

t_symbol *portDisplayName(t_sysmidiport *port) {
    if (!port || !port->name) return gensym("");
    if (port->enabled) return port->name;
    char text[kDisplayNameRoom];
    // The suffix has 11 characters and the terminator takes one, which leaves 500 for the name. A
    // longer name is cut so that the suffix still fits whole.
    size_t room = kDisplayNameRoom - std::strlen(kDisabledSuffix) - 1;
    size_t n = std::min(std::strlen(port->name->s_name), room);
    std::memcpy(text, port->name->s_name, n);
    std::strcpy(text + n, kDisabledSuffix);
    return gensym(text);
}

// Numbers each direction from the start: the third port gets abbreviation 3 and offset 32. Values
// set by hand are overwritten. Marked ports are counted too.
void autoSetup() {
    for (int32_t dir = 1; dir >= 0; --dir) {
        PortList *l = portList(dir);
        if (!l) return;
        int16_t i = 0;
        for (t_sysmidiport *p : l->snapshot()) {
            p->abbrev = int16_t(i + 1);
            p->offset = int16_t(16 * i);
            ++i;
        }
    }
    setupWindowRedraw();
}

void portSend(t_sysmidiport *port, int32_t kind, t_atom_long b1, t_atom_long b2, t_atom_long b3) {
    if (!portSystem() || !port) return;
    t_mididriver *d = asDriver(port->driver);
    // The function pointer comes from the driver's record, but the driver object is what it
    // receives. With no live driver or no send function, the message is dropped.
    if (d && d->d_send) d->d_send(port->driver, port, kind, b1, b2, b3);
}

} // namespace tessel::midi

using namespace tessel::midi;

namespace {

struct DeletionNotice {
    t_symbol *selector;
    t_sysmidiport *port;
};

// Every box's object that answers the selector hears of the deletion.
t_atom_long tellPatcherOfDeletion(t_object *patcher, void *arg) {
    auto *n = static_cast<DeletionNotice *>(arg);
    // The next box is reached from b after its object has been called, so a handler must not free
    // its own box.
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (o && object_getmethod(o, n->selector)) object_method(o, n->selector, n->port);
    }
    return 0;
}

} // namespace

t_sysmidiport *sysmidi_createport(int32_t id, int32_t refnum, t_symbol *name, t_object *driver, int32_t isinput,
                                  int32_t flags) {
    PortList *l = portList(isinput);
    if (!l) return nullptr;
    // Cleared memory means that fields not set below start at zero: no abbreviation, offset 0, not
    // marked.
    auto *p = reinterpret_cast<t_sysmidiport *>(sysmem_newptrclear(sizeof(t_sysmidiport)));
    if (!p) return nullptr;
    // The name is kept non-null, because sysmidi_listports reads it without a test.
    p->name = name ? name : gensym("");
    p->driver = driver;
    p->refnum = refnum;
    p->id = id;
    p->enabled = (flags & SYSMIDI_PORT_ENABLED) ? 1 : 0;
    p->dynamic = (flags & SYSMIDI_PORT_DYNAMIC) ? 1 : 0;
    p->saved = (flags & SYSMIDI_PORT_SAVED) ? 1 : 0;
    // No status byte seen yet: data bytes before one make no message.
    p->parse.msgtype = kNoMessageType;
    // Appended last, since other threads can find the record as soon as it is in the list. From
    // here the table owns it, and the caller must not free the pointer. Duplicate names and ids
    // are not checked.
    l->append(p);
    return p;
}

// Callers need distinct numbers and no ordering of other memory, so relaxed order is enough.
int32_t sysmidi_uniqueid(void) { return nextUniqueId.fetch_add(1, std::memory_order_relaxed); }

t_sysmidiport *sysmidi_idtoport(int32_t id, int32_t isinput) {
    PortList *l = portList(isinput);
    return l ? l->findFirst([&](t_sysmidiport *p) { return p->id == id; }) : nullptr;
}

// Compares symbol addresses, which works because gensym gives equal text the same symbol. Letter
// case therefore counts.
t_sysmidiport *sysmidi_nametoport(t_symbol *name, int32_t isinput) {
    PortList *l = portList(isinput);
    return l ? l->findFirst([&](t_sysmidiport *p) { return p->name == name; }) : nullptr;
}

t_sysmidiport *sysmidi_data1toport(void *data1, int32_t isinput) {
    PortList *l = portList(isinput);
    return l ? l->findFirst([&](t_sysmidiport *p) { return p->data1 == data1; }) : nullptr;
}

// The index runs over the whole list, marked ports included, so it can differ from a visible
// position.
t_symbol *sysmidi_indextoname(int32_t index, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l || index < 0) return nullptr;
    std::vector<t_sysmidiport *> all = l->snapshot();
    return size_t(index) < all.size() ? all[size_t(index)]->name : nullptr;
}

// Answers 1, not 0, before the port system exists; sysmidi_numoutports does the same.
int32_t sysmidi_numinports(void) {
    PortList *l = portList(1);
    return l ? int32_t(l->size()) : 1;
}

int32_t sysmidi_numoutports(void) {
    PortList *l = portList(0);
    return l ? int32_t(l->size()) : 1;
}

void sysmidi_iterate(t_sysmidi_iteratefn fn, void *arg, int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l || !fn) return;
    for (t_sysmidiport *p : l->snapshot()) fn(p, arg);
}

void sysmidi_deletemarked(int32_t isinput) {
    PortList *l = portList(isinput);
    if (!l) return;
    DeletionNotice notice{gensym(isinput ? "inportdeleted" : "outportdeleted"), nullptr};
    // Ports are taken one at a time, so a port that gets marked while the others are being told is
    // removed in the same call.
    while (t_sysmidiport *p = l->takeFirstMarked()) {
        // Queued input names the port by address: it goes first, so no
        // later delivery reaches the freed record.
        if (isinput) ringPurgePort(p);
        // Listeners are told after the port has left the list but before it is freed. They may
        // still read the record during the call, though lookups no longer find it, and must drop
        // their pointers before returning.
        notice.port = p;
        tellMidiObjectsOfDeletion(notice.selector, p);
        patcher_eachdo(tellPatcherOfDeletion, &notice);
        // The setup window's patcher has no window the walk reaches.
        setupWindowPortDeleted(notice.selector, p);
        sysmem_freeptr(p);
    }
}

void sysmidi_listports(void) {
    for (int32_t dir = 1; dir >= 0; --dir) {
        PortList *l = portList(dir);
        if (!l) return;
        post(dir ? "input ports" : "output ports");
        long position = 0;
        for (t_sysmidiport *p : l->snapshot()) {
            // Abbreviation 3 prints as 'c' (96 + 3), and 0, meaning none, prints as a dash.
            // Positions in this listing start at 1.
            char letter = p->abbrev ? char(96 + p->abbrev) : '-';
            post(" %ld -- %s (%s) %c %ld %ld %ld", ++position, p->name->s_name, driverName(p), letter, long(p->refnum),
                 long(p->id), long(p->offset));
        }
    }
}
