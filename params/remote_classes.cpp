// The remote facility's one-time set-up: its classes, in the order the
// server, the client and the connections need them, and the symbols it
// compares and sends, interned once.
#include "params/remote_connection.h"
#include "params/remote_internal.h"
#include "tessel/kernel/symbol.h"

namespace tessel::params {

const RemoteSymbols &remoteSymbols() {
    static const RemoteSymbols s = [] {
        RemoteSymbols r;
        r.object_new_typed = gensym("object_new_typed");
        r.object_new_typed_response = gensym("object_new_typed_response");
        r.object_get = gensym("object_get");
        r.object_get_response = gensym("object_get_response");
        r.object_free = gensym("object_free");
        r.object_free_response = gensym("object_free_response");
        r.object_method_typed = gensym("object_method_typed");
        r.object_method_typed_response = gensym("object_method_typed_response");
        r.object_attr_setvalueof = gensym("object_attr_setvalueof");
        r.object_attr_setvalueof_response = gensym("object_attr_setvalueof_response");
        r.object_attr_getvalueof = gensym("object_attr_getvalueof");
        r.object_attr_getvalueof_response = gensym("object_attr_getvalueof_response");
        r.tcpconnection = gensym("tcpconnection");
        r.namedpipeconnection = gensym("namedpipeconnection");
        r.readline = gensym("readline");
        r.read = gensym("read");
        r.write = gensym("write");
        r.isconnected = gensym("isconnected");
        r.deserializeblob = gensym("deserializeblob");
        r.serializeblob = gensym("serializeblob");
        r.nobox = gensym("nobox");
        r.empty = gensym("");
        return r;
    }();
    return s;
}

RemoteWake &remoteWake() {
    static RemoteWake w;
    return w;
}

void tesselremote_initclasses() {
    static const bool done = [] {
        remoteSymbols();
        tesselserver_initserverclasses();
        remoteobject_initclass();
        tcpconnection_initclass();
        namedpipeconnection_initclass();
        return true;
    }();
    (void)done;
}

} // namespace tessel::params
