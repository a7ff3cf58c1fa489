// The web view box's record and set-up (jweb.cpp).
#pragma once

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::media::web {

class WebClient;
struct JwebParts;

struct t_jweb {
    t_jbox box;
    void *outlet;
    t_symbol *url;
    t_symbol *title;
    JwebParts *parts; // the client and the surfaces
    char patcher_title;
    t_symbol *patcher_title_prefix;
    t_hashtab *boundinlets; // selector -> page callback id, made on first use
    int32_t rendermode;     // 0 offscreen, 1 onscreen
    int32_t viewcount;
    int32_t loadpending;
    t_object *owner;
    t_object *findview;
    t_string *findtext;
    char findnew;
};

void jweb_initclass();
// The box's client (null for another object).
WebClient *jweb_client(t_jweb *x);
// How many patcher views the box has a surface in.
int jweb_surfacecount(const t_jweb *x);

} // namespace tessel::media::web
