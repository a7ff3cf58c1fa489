// Patcher lookups: the parameter hub holder by device markers, obtrusive
// errors from messages, and subpatchers found by file name.
#include <gtest/gtest.h>

#include "patcher/patcher_record.h"
#include "patcher/patcher_services.h"
#include "patcher_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

class Lookups : public PatcherTest {
protected:
    // T (top), P1, P2, P3, each made in the one before.
    void chain(t_object *out[4]) {
        for (int i = 0; i < 4; ++i) {
            out[i] = makeEmpty();
            if (i > 0) asPatcher(out[i])->parentpatcher = out[i - 1];
        }
    }
};

} // namespace

TEST_F(Lookups, TheHubHolderIsTheTopOfTheRunSharingTheNearestMarker) {
    t_object *c[4];
    chain(c);
    EXPECT_EQ(jpatcher_get_hubholder(c[3]), c[0]) << "no marker anywhere: the top patcher";
    static int device = 0;
    object_obex_store(c[1], gensym("##plugdevice##"), reinterpret_cast<t_object *>(&device));
    object_obex_store(c[2], gensym("##plugdevice##"), reinterpret_cast<t_object *>(&device));
    EXPECT_EQ(jpatcher_get_hubholder(c[3]), c[1]);
    EXPECT_EQ(jpatcher_get_hubholder(c[2]), c[1]);
    EXPECT_EQ(jpatcher_get_hubholder(c[0]), c[0]);
    EXPECT_EQ(jpatcher_get_hubholder(nullptr), nullptr);
}

TEST_F(Lookups, ErrorMessagesListTheirTextOnce) {
    struct Case {
        const char *text;
        const char *selector;
        int32_t listed;
    };
    const Case cases[] = {
        {"something failed", "error", 1},
        {"something failed", "error", 1}, // the same text again
        {"needs a link", "errorwithlink", 2},
        {"alone", "errorwithlink", 2}, // a single atom: the message would be empty
    };
    t_object *p = makeEmpty();
    makeTestView(p);
    for (const Case &c : cases) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, c.text);
        object_method_typed(p, gensym(c.selector), ac, av, nullptr);
        sysmem_freeptr(av);
        EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(p), c.listed) << c.selector << " " << c.text;
    }
    tessel::patcher::dismissObtrusiveErrors(p);
}

TEST_F(Lookups, ASubpatcherIsFoundByItsFileName) {
    t_object *p = makeEmpty();
    EXPECT_EQ(jpatcher_findsubpatcherbyfilename(p, gensym("none.tesselpat")), nullptr);
    EXPECT_EQ(jpatcher_findsubpatcherbyfilename(nullptr, gensym("x")), nullptr);
}
