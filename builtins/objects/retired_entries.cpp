// The retired entries of the exported interface: each only says that its
// facility is gone, so a plug-in that imports it still loads and runs.
#include "tessel/builtins/retired.h"

#include "tessel/runtime/post.h"

void *patchbox(void *, ...) {
    error("patchbox: no longer supported!");
    return nullptr;
}

void *ed_new(void *, ...) {
    error("ed_new: no longer supported");
    return nullptr;
}
void ed_vis(void *, ...) { error("ed_vis: no longer supported"); }
void ed_settext(void *, ...) { error("ed_settext: no longer supported"); }

void *off_new(void *, ...) {
    post_bug("off_new: not supported");
    return nullptr;
}
void off_free(void *, ...) { post_bug("off_free: not supported"); }
void off_copy(void *, ...) { post_bug("off_copy: not supported"); }
void off_copyrect(void *, ...) { post_bug("off_copyrect: not supported"); }
void off_tooff(void *, ...) { post_bug("off_tooff: not supported"); }
void off_maxrect(void *, ...) { post_bug("off_maxrect: not supported"); }
void off_size(void *, ...) { post_bug("off_size: not supported"); }
