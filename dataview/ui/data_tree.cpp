// The data tree objects and the tree test box. A tree's nodes belong to the
// toolkit's tree view once added to it and go with it; each node's deletion
// tells its item object, which frees itself, and the test box hears the
// item's "free" and frees the item's data. The test box reads the default
// folder below its root, leaving out hidden names, folders that are links
// (a link to a folder above would never end) and anything deeper than a
// fixed limit.
#include "dataview/ui/data_tree.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "object/liveness.h"
#include "platform/file_system.h"
#include "tessel/box/jbox.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

// Ties toolkit tree nodes to kernel objects and shows them in a patcher view. When a view opens,
// jdatatree_patchervis makes a component, asks the owner's "buildroot" for an item and makes that
// item's node the root; jdatatree_patcherinvis cuts the ties again before the view goes. An item
// and its node are made together in itemNew, and the node's destructor sends "free_cb", so an item
// is ended by deleting its node. The test box attaches itself to the items it makes, because their
// "free" notice is its cue to release the data behind them.
struct tessel::dataview::_jdatatreeitem {
    t_object ob;
    t_symbol *name;
    void *data;
    DataTreeItemComponent *node; // the toolkit tree's once added to it
};

// The object stands between an owner and the view's component. It outlives views: component and
// root are set while a view is open and cleared when it closes, while owner and callbacks stay. ob
// has to remain the first member, since the callbacks get &tree->ob and ownerOf casts it back.
struct tessel::dataview::_jdatatree {
    t_object ob;
    t_object *owner;
    t_jdatatreeitem *root; // attached, not owned
    DataTreeComponent *component; // the current view's, owned by the view
    DataTreeCallbacks callbacks;
};

namespace tessel::dataview {

namespace {

// Class tables take functions of one type, so the real signature is lost here. Whoever sends the
// message must pass exactly the arguments the function declares.
template <class F> method treeMethod(F f) { return reinterpret_cast<method>(f); }

t_class *itemClass = nullptr, *treeClass = nullptr, *treeTestClass = nullptr;

// The node is made along with the object and gets a pointer back to it, which its destructor needs
// for "free_cb". On a failed allocation the result is null and the data still belongs to the
// caller.
void *itemNew(t_symbol *name, void *data) {
    auto *x = static_cast<t_jdatatreeitem *>(object_alloc(itemClass));
    if (!x) return nullptr;
    // With a symbol in place of null, code such as nameOf(item)->s_name needs no check.
    x->name = name ? name : gensym("");
    x->data = data;
    x->node = new DataTreeItemComponent(&x->ob, x->name, data);
    return x;
}

// Runs inside the node's destructor. The node pointer is cleared before object_free, so a listener
// that hears "free" and asks for the node gets null and not a half-destroyed object; name and data
// can still be read at that moment.
void *itemFreeCb(t_jdatatreeitem *x) {
    post("freeing jdatatreeitem (callback from Component)");
    x->node = nullptr; // the node is going: it called
    object_free(x);
    return nullptr;
}

// The message is not looked at: a notification from the root, whatever it says, makes the tree let
// go of it. The first test matters when there is no root, as a null sender would otherwise equal
// the null root.
void *treeNotify(t_jdatatree *x, t_symbol *, t_symbol *, void *sender, void *) {
    if (sender && sender == x->root) {
        object_detach_byptr(x, x->root);
        x->root = nullptr;
    }
    return nullptr;
}

// The root is not owned, so it may have been freed before the tree; it is checked for life before
// the detach. The component is left alone because the view owns it.
void treeFree(t_jdatatree *x) {
    if (x->root && object::isLiveObject(x->root)) object_detach_byptr(x, x->root);
    x->root = nullptr;
}

// ---- the test box ----

constexpr int32_t kTreeTestNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_CANHILITE;
constexpr t_fourcc kFolderEntryType = 0x666f6c64; // 'fold'

// What each node of the test box stands for.
struct NodeData {
    char folder;
    t_pathid path; // a folder's own; a file's containing folder
    t_symbol *name;
};

// box must stay first, since the kernel and ownerOf treat a pointer to the box as a pointer to
// this struct. rootData is the same pointer the root item carries as its data, so whichever of
// treeTestNotify and treeTestFree releases it must also clear it here.
struct TreeTest {
    t_jbox box;
    t_jdatatree *tree;
    void *outlet;
    NodeData *rootData;
};

// Undoes the cast made when treeTestNew passed &x->box.b_ob as owner. It is valid just for trees
// made by this box; a tree without an owner gives null, and the callbacks then leave their work
// undone.
TreeTest *ownerOf(t_object *tree) {
    auto *t = reinterpret_cast<t_jdatatree *>(tree);
    return t && t->owner ? reinterpret_cast<TreeTest *>(t->owner) : nullptr;
}

t_symbol *nameOf(t_object *item) { return reinterpret_cast<t_jdatatreeitem *>(item)->name; }

void treeTestOpenState(t_object *tree, t_object *item, long open) {
    if (ownerOf(tree)) post("jdatatreetest: openclose callback for %s (%d)", nameOf(item)->s_name, int(open));
}

void treeTestClick(t_object *tree, t_object *item, long x, long y) {
    if (ownerOf(tree)) post("jdatatreetest: click callback for %s (%d %d)", nameOf(item)->s_name, int(x), int(y));
}

void treeTestDoubleClick(t_object *tree, t_object *item, long x, long y) {
    if (ownerOf(tree)) post("jdatatreetest: dblclick callback for %s (%d %d)", nameOf(item)->s_name, int(x), int(y));
}

void treeTestSelection(t_object *tree, t_object *item, long selected) {
    if (ownerOf(tree)) post("jdatatreetest: select callback for %s (%d)", nameOf(item)->s_name, int(selected));
}

// Leaving the text pointer null makes the node draw its own name.
void treeTestText(t_object *, t_object *, char **, long *) {}

// Names are compared as symbols, by pointer. An item with another name leaves both values as
// paintItem set them, 0 and 1, which means plain and left; "root" gets code 4, centred, and
// "child3" gets code 2, right. It runs on each painting of a row, and so does the post.
void treeTestStyle(t_object *tree, t_object *item, long *style, long *justification) {
    if (!ownerOf(tree)) return;
    t_symbol *name = nameOf(item);
    if (name == gensym("root")) {
        *style = 1;
        *justification = 4;
    } else if (name == gensym("child3")) {
        *style = 6;
        *justification = 2;
    } else {
        return;
    }
    post("jdatatreetest: style for %s", name->s_name);
}

// Changes parts of the opaque black that paintItem starts with. "child1" turns 0 0 0 1 into 1 0 0
// 1, plain red, and "child2" turns it into 0 0 1 0.5, half transparent blue.
void treeTestColour(t_object *tree, t_object *item, t_jrgba *c) {
    if (!ownerOf(tree)) return;
    t_symbol *name = nameOf(item);
    if (name == gensym("child1")) {
        c->red = 1.0;
    } else if (name == gensym("child2")) {
        c->blue = 1.0;
        c->alpha = 0.5;
    } else {
        return;
    }
    post("jdatatreetest: colour for %s", name->s_name);
}

// Whether the folder holds an entry whose name does not begin with ".".
bool hasShownEntry(t_pathid folder) {
    // A folder that cannot be opened counts as having nothing to show. The loop below stops at the
    // first name that qualifies, and the folder is closed on that way out too.
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return false;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    bool found = false;
    while (!found && path_foldernextfile(f, &type, name, 0)) found = name[0] != '.';
    path_closefolder(f);
    return found;
}

// The disk is asked anew whenever the toolkit wants to know. flags is written just for a yes,
// which relies on mightContainSubItems handing over a zeroed buffer.
void treeTestChildren(t_object *tree, t_object *item, char *flags) {
    auto *d = static_cast<NodeData *>(reinterpret_cast<t_jdatatreeitem *>(item)->data);
    if (ownerOf(tree) && d && d->folder && hasShownEntry(d->path)) flags[0] = 1;
    post("jdatatreetest: subitem callback for %s", nameOf(item)->s_name);
}

// The block comes from the kernel's allocator because treeTestNotify, treeTestFree and addEntries
// give it back with sysmem_freeptr. A failed allocation gives null.
NodeData *newNodeData(bool folder, t_pathid path, t_symbol *name) {
    auto *d = reinterpret_cast<NodeData *>(sysmem_newptrclear(sizeof(NodeData)));
    if (d) *d = NodeData{char(folder ? 1 : 0), path, name};
    return d;
}

bool isLinkedFolder(t_pathid folder, const char *name) {
    char full[MAX_PATH_CHARS];
    return path_topathname(folder, name, full) == 0 && platform::isSymbolicLink(full);
}

// Attaching the box is what brings the item's "free" to treeTestNotify, where the data is
// released; an item made without this step would leave its data behind. On null the caller still
// has to release d.
t_jdatatreeitem *newItem(TreeTest *x, t_symbol *name, NodeData *d) {
    t_jdatatreeitem *item = jdatatreeitem_new(name, d);
    if (item) object_attach_byptr_register(x, item, gensym("nobox"));
    return item;
}

// The folder's entries below the parent, folders first filled in.
void addEntries(TreeTest *x, t_jdatatreeitem *parent, t_pathid folder, int depth) {
    // The root's own folder is read at depth 0, so with a limit of 16 the depths 0 to 15 are read.
    // A folder met at depth 15 still gets its node, but the call for its contents comes with 16
    // and returns here. The limit also bounds the folders held open at once, as each level keeps
    // its own open while it recurses.
    if (depth >= kTreeFolderDepthLimit) return;
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
        if (name[0] == '.') continue;
        const bool isFolder = type == kFolderEntryType;
        if (isFolder && isLinkedFolder(folder, name)) continue;
        // A file keeps its containing folder as path, while for a folder path_getsubfolder
        // replaces it with the folder's own. A folder whose id cannot be had is left out.
        t_pathid sub = folder;
        if (isFolder && path_getsubfolder(folder, name, &sub) != 0) continue;
        NodeData *d = newNodeData(isFolder, sub, gensym(name));
        t_jdatatreeitem *item = d ? newItem(x, d->name, d) : nullptr;
        // No item took the data over, so no "free" notice will come for it and it is released
        // here. The loop goes on with the next entry.
        if (!item) {
            sysmem_freeptr(d);
            continue;
        }
        // The subtree is filled while its top node is still loose, then hung below the parent.
        if (isFolder) addEntries(x, item, sub, depth + 1);
        // From here the parent's node owns the child's, so deleting the root's node ends the whole
        // subtree.
        jdatatree_addchild(x->tree, parent, item);
    }
    path_closefolder(f);
}

// The answer to the "buildroot" message from jdatatree_patchervis. Null, when there is no rootData
// or no item could be made, leaves the view without a root.
void *treeTestBuildRoot(TreeTest *x, t_jdatatree *) {
    if (!x->rootData) return nullptr;
    t_jdatatreeitem *root = newItem(x, x->rootData->name, x->rootData);
    if (root) addEntries(x, root, x->rootData->path, 0);
    return root;
}

void *treeTestNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<TreeTest *>(object_alloc(treeTestClass));
    if (!x) return nullptr;
    x->tree = jdatatree_new(&x->box.b_ob);
    DataTreeCallbacks c;
    c.openState = treeTestOpenState;
    c.click = treeTestClick;
    c.doubleClick = treeTestDoubleClick;
    c.selection = treeTestSelection;
    c.text = treeTestText;
    c.style = treeTestStyle;
    c.colour = treeTestColour;
    c.children = treeTestChildren;
    // The callbacks are stored before a view can exist; jdatatree_patchervis copies them to the
    // component it makes. customPaint stays null, so the nodes paint themselves.
    if (x->tree) jdatatree_setcallbacks(x->tree, c);
    if (!x->tree || jbox_new(&x->box, kTreeTestNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->outlet = outlet_new(x, nullptr);
    const t_pathid folder = path_getdefault();
    // Zero-filled, so gensym gets a terminated string even when there is no default folder and
    // path_getname is not called.
    char name[MAX_PATH_CHARS] = {};
    t_pathid parent = 0;
    if (folder) path_getname(folder, name, &parent);
    // Has to be in place before jbox_ready, as a view that opens after it asks for the root, which
    // is built from this.
    x->rootData = newNodeData(true, folder, gensym(name));
    if (x->box.b_patcher) jpatcher_addboxlistener(x->box.b_patcher, &x->box.b_ob);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// Freeing the tree runs treeFree, which merely detaches the root.
void treeTestFree(TreeTest *x) {
    if (x->box.b_patcher) jpatcher_removeboxlistener(x->box.b_patcher, &x->box.b_ob);
    if (x->tree) object_free(x->tree);
    x->tree = nullptr;
    // A root the tree view never took: its data is still the box's.
    sysmem_freeptr(x->rootData);
    x->rootData = nullptr;
    jbox_free(&x->box);
}

void *treeTestNotify(TreeTest *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    auto *o = static_cast<t_object *>(sender);
    if (msg == gensym("free") && o && object_classname(o) == gensym("jdatatreeitem")) {
        auto *item = reinterpret_cast<t_jdatatreeitem *>(o);
        object_detach_byptr(x, o);
        // The root's data is about to be released, so the box's second pointer to it is dropped
        // first; otherwise treeTestFree would free the block again.
        if (item->data == x->rootData) x->rootData = nullptr;
        post("jdatatreetest: free called for %s", item->name->s_name);
        sysmem_freeptr(item->data);
        item->data = nullptr;
        return nullptr;
    }
    return reinterpret_cast<void *>(intptr_t(jbox_notify(&x->box, s, msg, sender, data)));
}

// The setting goes straight to the open view's component and is not stored. Without a view it has
// no effect, and a view opened later does not learn of it.
void *treeTestShowRoot(TreeTest *x, t_atom_long show) {
    jdatatree_showroot(x->tree, show != 0);
    return nullptr;
}

void *treeTestPaint(TreeTest *, t_object *) { return nullptr; }

void *treeTestNewView(TreeTest *x, t_object *view) {
    jdatatree_patchervis(x->tree, view);
    return nullptr;
}

void *treeTestFreeView(TreeTest *x, t_object *view) {
    jdatatree_patcherinvis(x->tree, view);
    return nullptr;
}

} // namespace

void jdatatree_initclass() {
    static std::once_flag done;
    // jdatatree_new and jdatatreeitem_new call this on each use, so the registration must run
    // once; later calls find the class pointers set.
    std::call_once(done, [] {
        t_class *i = class_new("jdatatreeitem", treeMethod(itemNew), nullptr, int32_t(sizeof(t_jdatatreeitem)), nullptr,
                               ATOMTYPE_CANT, 0);
        class_addmethod(i, treeMethod(itemFreeCb), "free_cb", 0);
        class_register(gensym("nobox"), i);
        itemClass = i;
        t_class *t = class_new("jdatatree", nullptr, treeMethod(treeFree), int32_t(sizeof(t_jdatatree)), nullptr, 0);
        class_addmethod(t, treeMethod(treeNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), t);
        treeClass = t;
        t_class *b = class_new("jdatatreetest", treeMethod(treeTestNew), treeMethod(treeTestFree), int32_t(sizeof(TreeTest)), nullptr,
                               ATOMTYPE_GIMME, 0);
        jbox_initclass(b, JBOX_COLOR);
        class_attr_addattr_parse(b, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
        class_addmethod(b, treeMethod(treeTestNotify), "notify", ATOMTYPE_CANT, 0);
        class_addmethod(b, treeMethod(treeTestShowRoot), "showroot", ATOMTYPE_LONG, 0);
        class_addmethod(b, treeMethod(treeTestPaint), "paint", ATOMTYPE_CANT, 0);
        class_addmethod(b, treeMethod(treeTestNewView), "newpatcherview", ATOMTYPE_CANT, 0);
        class_addmethod(b, treeMethod(treeTestFreeView), "freepatcherview", ATOMTYPE_CANT, 0);
        // The name is the contract with jdatatree_patchervis, which sends "buildroot" to the owner
        // with the tree as argument. Another kind of owner supplies its root by answering the same
        // message.
        class_addmethod(b, treeMethod(treeTestBuildRoot), "buildroot", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), b);
        treeTestClass = b;
    });
}

// The owner is kept as a plain pointer without an attachment, so it must free the tree before it
// goes itself, as treeTestFree does.
t_jdatatree *jdatatree_new(t_object *owner) {
    jdatatree_initclass();
    auto *x = static_cast<t_jdatatree *>(object_alloc(treeClass));
    if (x) x->owner = owner;
    return x;
}

t_object *jdatatree_getowner(t_jdatatree *tree) { return tree ? tree->owner : nullptr; }

// The set is replaced as a whole: a callback left null in c also switches off the one set earlier.
void jdatatree_setcallbacks(t_jdatatree *tree, const DataTreeCallbacks &c) {
    if (!tree) return;
    tree->callbacks = c;
    if (tree->component) tree->component->callbacks = c;
}

// Does nothing until a view has brought a component. The former root is detached, but its node is
// not deleted here, and the toolkit's setRootItem does not delete it either. An item whose node is
// already gone counts as no item.
void jdatatree_setroot(t_jdatatree *tree, t_jdatatreeitem *item) {
    if (!tree || !tree->component) return;
    if (tree->root && tree->root != item && object::isLiveObject(tree->root)) object_detach_byptr(tree, tree->root);
    if (item && item->node) {
        tree->component->setRootItem(item->node);
        tree->root = item;
        // Lets treeNotify clear the root pointer when the item is freed.
        object_attach_byptr_register(tree, item, gensym("nobox"));
    } else {
        tree->component->setRootItem(nullptr);
        tree->root = nullptr;
    }
}

// The link is made between the nodes alone, so the tree argument is not needed and this works
// before the nodes are in a view.
void jdatatree_addchild(t_jdatatree *, t_jdatatreeitem *parent, t_jdatatreeitem *child) {
    if (parent && child && parent->node && child->node) parent->node->addSubItem(child->node);
}

void jdatatree_showroot(t_jdatatree *tree, bool show) {
    if (tree && tree->component) tree->component->setRootItemVisible(show);
}

void jdatatree_patchervis(t_jdatatree *tree, t_object *view) {
    if (!tree || !view) return;
    auto *c = new DataTreeComponent(&tree->ob);
    // The view owns it from here.
    object_method(view, gensym("setcontainedcomponent"), tree->owner, c);
    tree->component = c;
    // The callbacks go in before the root, so that the first questions the toolkit puts to the
    // nodes reach the owner.
    c->callbacks = tree->callbacks;
    if (tree->owner)
        jdatatree_setroot(tree, static_cast<t_jdatatreeitem *>(object_method(tree->owner, gensym("buildroot"), tree)));
}

void jdatatree_patcherinvis(t_jdatatree *tree, t_object *) {
    if (!tree) return;
    // The view deletes the component after this, the tree perhaps before:
    // its nodes no longer call the tree back.
    if (tree->component) tree->component->callbacks = DataTreeCallbacks{};
    // Detached before the view deletes the component, so the root's end no longer reaches
    // treeNotify. The items still hear "free_cb", which the nodes send directly and not through
    // the callbacks just cleared.
    if (tree->root && object::isLiveObject(tree->root)) object_detach_byptr(tree, tree->root);
    tree->root = nullptr;
    tree->component = nullptr;
}

DataTreeComponent *jdatatree_getcomponent(t_jdatatree *tree) { return tree ? tree->component : nullptr; }

t_jdatatreeitem *jdatatreeitem_new(t_symbol *name, void *data) {
    jdatatree_initclass();
    return static_cast<t_jdatatreeitem *>(itemNew(name, data));
}

t_symbol *jdatatreeitem_getname(t_jdatatreeitem *item) { return item ? item->name : nullptr; }
void *jdatatreeitem_getdata(t_jdatatreeitem *item) { return item ? item->data : nullptr; }
DataTreeItemComponent *jdatatreeitem_getnode(t_jdatatreeitem *item) { return item ? item->node : nullptr; }

} // namespace tessel::dataview
