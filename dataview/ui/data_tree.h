// Data trees: an owner object shows tree-shaped data in a box through a
// "jdatatree", which keeps the owner's callbacks and a root node and builds
// the tree view whenever the box gets a patcher view; the nodes are
// "jdatatreeitem" objects, each a name, an opaque data pointer of the owner
// and one node of the view. The box class "jdatatreetest" shows the folders
// and files below the default folder through it and posts what the tree
// reports. Main thread only.
#pragma once

#include "dataview/ui/data_tree_component.h"

namespace tessel::dataview {

typedef struct _jdatatree t_jdatatree;
typedef struct _jdatatreeitem t_jdatatreeitem;

// Registers "jdatatreeitem", "jdatatree" and "jdatatreetest", in that order.
void jdatatree_initclass();

t_jdatatree *jdatatree_new(t_object *owner);
t_object *jdatatree_getowner(t_jdatatree *tree);
// Every callback the component does not have yet is copied to it as well.
void jdatatree_setcallbacks(t_jdatatree *tree, const DataTreeCallbacks &callbacks);
// The item's node becomes the tree view's root (null: none); needs a
// component.
void jdatatree_setroot(t_jdatatree *tree, t_jdatatreeitem *item);
void jdatatree_addchild(t_jdatatree *tree, t_jdatatreeitem *parent, t_jdatatreeitem *child);
void jdatatree_showroot(t_jdatatree *tree, bool show);
// The tree's component for the view, handed to the owner's box; the root
// comes from the owner's "buildroot" (tree) answer.
void jdatatree_patchervis(t_jdatatree *tree, t_object *view);
void jdatatree_patcherinvis(t_jdatatree *tree, t_object *view);
DataTreeComponent *jdatatree_getcomponent(t_jdatatree *tree);

t_jdatatreeitem *jdatatreeitem_new(t_symbol *name, void *data);
t_symbol *jdatatreeitem_getname(t_jdatatreeitem *item);
void *jdatatreeitem_getdata(t_jdatatreeitem *item);
DataTreeItemComponent *jdatatreeitem_getnode(t_jdatatreeitem *item);

// How deep the test box reads folders below its root.
constexpr int kTreeFolderDepthLimit = 16;

} // namespace tessel::dataview
