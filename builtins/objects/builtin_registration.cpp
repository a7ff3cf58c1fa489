// The registration of the built-in classes at start-up, in its fixed
// order.
//
// builtin_objects_initclasses runs at start-up step 52, the MIDI classes of
// builtins/midi/ ("notein" ... "touchout", "follow", "seq") among them; "key"
// and "keyup" are declared earlier (step 36) and the second call leaves them.
// Each class is one file or small family in builtins/objects/ with one init
// function (builtin_inits.h).
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "builtins/weak_object.h"
#include "runtime/toolfile.h"
#include "tessel/builtins/midi.h"
#include "tessel/object/through.h"

namespace tessel::builtins {

void builtin_objects_initclasses() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    installWeakReferences();
    opened_installhandlers();
    menubar_initclass(); // with its receiver, bound to "menubar"
    loadbang_initclass();
    send_initclass();
    receive_initclass();
    value_initclass();
    print_initclass();
    // "through" (nobox): the relay class is made with the first relay.
    abs_initclass();
    accum_initclass();
    active_initclass();
    bag_initclass();
    bangbang_initclass();
    change_initclass();
    closebang_initclass();
    error_initclass();
    expr_initclass();
    follow_initclass();
    freebang_initclass();
    gate_initclass();
    grab_initclass();
    if_initclass();
    int_initclass();
    key_initclass();
    keyup_initclass();
    bendin_initclass();
    bendout_initclass();
    ctlin_initclass();
    ctlout_initclass();
    midiformat_initclass();
    midiin_initclass();
    notein_initclass();
    noteout_initclass();
    midiparse_initclass();
    midiout_initclass();
    pgmin_initclass();
    pgmout_initclass();
    polyin_initclass();
    polyout_initclass();
    rtin_initclass();
    sysexin_initclass();
    touchin_initclass();
    touchout_initclass();
    pack_initclass();
    pcontrol_initclass();
    pvar_initclass();
    unpack_initclass();
    trigger_initclass();
    thispatcher_initclass();
    runtime::toolfile_initclass();
    route_initclass();
    messfilt_initclass();
    switch_initclass();
    stripnote_initclass();
    random_initclass();
    seq_initclass();
}

} // namespace tessel::builtins
