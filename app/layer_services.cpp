#include "app/layer_services.h"

#include "builtins/loadbang_queue.h"
#include "files/load_services.h"
#include "projects/project_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::app {
namespace {

// A reference document that a load meets goes to the global object's
// "showdoc", whatever object is bound to `tessel` at the time.
void showReferenceDocument(const char *fullName) {
    t_object *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!global) {
        error("method %s called on invalid object", "showdoc");
        return;
    }
    t_atom a;
    atom_setsym(&a, gensym(fullName));
    typedmess(global, gensym("showdoc"), 1, &a);
}

} // namespace

void installLayerServices() {
    files::installReferenceDocumentViewer(showReferenceDocument);
    loadbang_installqueue();
    projects::project_installlookup();
}

} // namespace tessel::app
