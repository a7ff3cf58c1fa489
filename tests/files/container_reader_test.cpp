/*
 * Builds containers byte by byte, some sound and some damaged, and checks what the reading calls
 * make of them. A container here is a 16-byte header that gives the directory's offset, then the
 * entries' bytes, then a `dlst` directory with one `dire` chunk for each entry. The fixture writes
 * the bytes to a temporary folder, opens them and takes a reference; entryBytes then goes from a
 * name to an entry, to an open file, to its contents. References decide how long a container
 * lives, so volume numbers are copied out before the last one is dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>

#include "files/container_bytes.h"
#include "files/container_record.h"
#include "files/path_table.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::files::fourcc;

namespace {

class ContainerReader : public ::testing::Test {
protected:
    TempFolder folder{"container-reader"};
    // Declared after the folder because members are initialised in that order, and the path is
    // registered from the folder's name.
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());

    // Writes the bytes as a file and opens it as a container (no loading),
    // held by the test as a patcher would hold it; dereferencing frees it.
    t_xpcoll *open(const std::string &bytes, const char *name = "app.tsf") {
        folder.write(name, bytes);
        t_xpcoll *x = xpcoll_open(name, path, fourcc("ts@c"), 0, 0, nullptr);
        xpcoll_reference(x);
        return x;
    }
};

std::string readAll(t_sysfile *f) {
    std::string out;
    char buf[7];
    for (;;) {
        // sysfile_read takes the room in n and leaves the count there, so n is set anew each
        // round. With seven bytes of room, a 14-byte entry takes two full reads and a third that
        // ends the loop.
        uint64_t n = sizeof buf;
        if (sysfile_read(f, &n, buf) != 0 || n == 0) break;
        out.append(buf, n);
    }
    return out;
}

// Gives a marker string on failure, so a failed comparison shows whether the entry was not found
// or could not be opened.
std::string entryBytes(t_xpcoll *x, const char *name) {
    t_xpcentry *e = xpcoll_findentry(x, gensym(name));
    if (!e) return "<none>";
    t_sysfile *f = nullptr;
    if (xpcoll_openentry(x, e, &f) != 0) return "<unopened>";
    std::string s = readAll(f);
    sysfile_close(f);
    return s;
}

} // namespace

TEST_F(ContainerReader, AHandMadeContainerGivesItsEntriesAsTheyStand) {
    HandMade c;
    uint32_t a = c.add("{\"patcher\":{}}");
    uint32_t b = c.add("hello");
    c.entry(fields("JSON", "Main.TesselPat", 14, a, XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_MAIN, 3700000000u));
    c.entry(fields("xdll", "old.dll", 5, b) + textChunk("auth", "someone") + u32Chunk("crea", code("TSrt")) +
            u32Chunk("zzzz", 7)); // a field nobody knows
    // A directory chunk that is not a `dire` is passed over, not refused.
    c.rawDirectoryChunk(chunk("note", "skipped"));
    t_xpcoll *x = open(c.bytes());
    ASSERT_NE(x, nullptr);
    EXPECT_GE(xpcoll_getvol(x), 10);
    EXPECT_EQ(xpcoll_findbyvol(xpcoll_getvol(x)), x);

    // A null name asks for the main entry, chosen by XPCENTRY_FLAG_MAIN. The spelling in the file
    // is kept beside the lower-case name that serves for lookups.
    t_xpcentry *main = xpcoll_findentry(x, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->storedname, gensym("Main.TesselPat"));
    EXPECT_EQ(main->name, gensym("main.tesselpat"));
    EXPECT_EQ(main->type, fourcc("JSON"));
    EXPECT_EQ(main->offset, a);
    EXPECT_EQ(main->size, 14u);
    EXPECT_EQ(main->flags, uint32_t(XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_MAIN));
    EXPECT_EQ(main->moddate, 3700000000u);
    EXPECT_EQ(main->coll, x);

    t_xpcentry *old = xpcoll_findentry(x, gensym("OLD.dll"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->type, fourcc("iLaF")); // the older plug-in type reads as the newer one
    EXPECT_EQ(old->author, gensym("someone"));
    EXPECT_EQ(old->creator, fourcc("TSrt"));

    EXPECT_EQ(entryBytes(x, "main.tesselpat"), "{\"patcher\":{}}");
    EXPECT_EQ(entryBytes(x, "old.dll"), "hello");
    int16_t vol = xpcoll_getvol(x);
    xpcoll_dereference(x);
    EXPECT_EQ(xpcoll_findbyvol(vol), nullptr);
}

TEST_F(ContainerReader, NamesFoldOnlyAsciiCaseAndHiddenEntriesStayUnseen) {
    HandMade c;
    uint32_t a = c.add("first");
    uint32_t b = c.add("second");
    uint32_t h = c.add("hidden");
    c.entry(fields("TEXT", "Limiter.JSON", 5, a));
    c.entry(fields("TEXT", "limiter.json", 6, b));          // the earlier one wins
    c.entry(fields("TEXT", "\xC3\x89t\xC3\xA9.txt", 0, b)); // "Été.txt"
    // Hidden and main at once, so that both ways to reach it can be tried: by its name, and by a
    // null name below.
    c.entry(fields("TEXT", "secret", 6, h, XPCENTRY_FLAG_HIDDEN | XPCENTRY_FLAG_MAIN));
    // The letter e and the combining accent CC 81 become the single character C3 A9 when read, so
    // the stored name has that form too.
    c.entry(fields("TEXT", "e\xCC\x81.txt", 1, a)); // decomposed: read as NFC "é.txt"
    t_xpcoll *x = open(c.bytes("XXXX"));            // the header tag is not what the reader goes by
    ASSERT_NE(x, nullptr);
    struct Case {
        const char *name;
        const char *found; // stored name, or null
    } cases[] = {
        {"limiter.json", "Limiter.JSON"},
        {"LIMITER.json", "Limiter.JSON"},
        {"\xC3\x89t\xC3\xA9.txt", "\xC3\x89t\xC3\xA9.txt"},
        {"\xC3\xA9t\xC3\xA9.txt", nullptr}, // non-ASCII case is not folded
        {"secret", nullptr},
        {"\xC3\xA9.txt", "\xC3\xA9.txt"},
        {"nothing", nullptr},
    };
    for (const Case &k : cases) {
        t_xpcentry *e = xpcoll_findentry(x, gensym(k.name));
        if (k.found) {
            ASSERT_NE(e, nullptr) << k.name;
            EXPECT_EQ(e->storedname, gensym(k.found)) << k.name;
        } else {
            EXPECT_EQ(e, nullptr) << k.name;
        }
    }
    // The only main entry is hidden: nothing is found without a name.
    EXPECT_EQ(xpcoll_findentry(x, nullptr), nullptr);
    // Goes from an entry's name to the container that holds it, with the same case folding and the
    // same blindness to hidden entries.
    EXPECT_EQ(xpcoll_findcollective(gensym("LIMITER.JSON")), x);
    EXPECT_EQ(xpcoll_findcollective(gensym("secret")), nullptr);
    EXPECT_EQ(entryBytes(x, "limiter.json"), "first");
    object_free(x);
}

TEST_F(ContainerReader, DamagedContainersAreRefusedWithTheReadersError) {
    HandMade good;
    uint32_t at = good.add("abcd");
    good.entry(fields("TEXT", "a.txt", 4, at));
    const std::string sound = good.bytes();

    // Puts the directory straight after the header, so its offset is 16. A chunk's size counts its
    // own 8-byte head: an empty chunk says 8, and anything less cannot be right.
    auto withDirectory = [](const std::string &directoryChunk) {
        return std::string("ts@c") + be32(16) + be64(16) + directoryChunk;
    };
    // The entry of 101 bytes at 16 would end at 117 in a file of 116. In the wrapping case
    // 0xFFFFFFFF + 20 is 19 in 32 bits, which would look in range, so the sum must not be taken in
    // 32 bits. An offset of 0x8000000000000000 turns negative as a signed 64-bit number and would
    // slip under a test against the file's end alone. A field of size 0 would keep a walk over the
    // fields on one spot.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"header cut short", sound.substr(0, 12)},
        {"header chunk too small for the offset", "ts@c" + be32(8) + be64(16)},
        {"header size below 8", "ts@c" + be32(4) + be64(16) + sound.substr(16)},
        {"header size past the file", "ts@c" + be32(0xFFFFFFF0u) + be64(16)},
        {"directory offset past the end", "ts@c" + be32(16) + be64(0xFFFFFFFFFFull)},
        {"directory offset beyond what int64 holds", "ts@c" + be32(16) + be64(0x8000000000000000ull)},
        {"directory of another tag", withDirectory(chunk("dlsx", ""))},
        {"directory size past the file", withDirectory("dlst" + be32(4096))},
        {"directory size below 8", withDirectory("dlst" + be32(3) + chunk("dire", ""))},
        {"entry past its directory", withDirectory(chunk("dlst", "dire" + be32(64) + u32Chunk("type", 1)))},
        {"field past its entry", withDirectory(chunk("dlst", chunk("dire", "type" + be32(40) + be32(1))))},
        {"field size below 8", withDirectory(chunk("dlst", chunk("dire", "type" + be32(0))))},
        {"fixed field too short", withDirectory(chunk("dlst", chunk("dire", chunk("sz32", "ab"))))},
        {"text without its terminator", withDirectory(chunk("dlst", chunk("dire", chunk("fnam", "abcd"))))},
        {"entry bytes past the end",
         withDirectory(chunk("dlst", chunk("dire", fields("TEXT", "a", 101, 16))))}, // one byte past
        {"entry offset past the end", withDirectory(chunk("dlst", chunk("dire", fields("TEXT", "a", 0, 0xFFFFFFF0u))))},
        {"entry size that wraps", withDirectory(chunk("dlst", chunk("dire", fields("TEXT", "a", 0xFFFFFFFFu, 20))))},
    };
    for (const Case &k : cases) {
        // A new capture for each case, so one file's message cannot pass for the next one's.
        ConsoleCapture console;
        EXPECT_EQ(open(k.bytes, "bad.tsf"), nullptr) << k.what;
        EXPECT_TRUE(console.mentions("bad.tsf: error ")) << k.what;
    }
    ConsoleCapture console;
    EXPECT_EQ(open(withDirectory(chunk("dlsx", ""))), nullptr);
    EXPECT_TRUE(console.contains("app.tsf: error -1 making directory"));

    // The undamaged bytes do open, so the refusals above come from the damage and not from how the
    // container was made.
    t_xpcoll *x = open(sound);
    ASSERT_NE(x, nullptr) << "the sound form of the same container";
    object_free(x);
}

// The entry lies between two other runs of bytes, so a read that strayed past either end would
// show their text.
TEST_F(ContainerReader, AnEntryFileReadsOnlyTheEntrysBytes) {
    HandMade c;
    c.add("before-");
    uint32_t at = c.add("inside");
    c.add("-after");
    c.entry(fields("TEXT", "mid.txt", 6, at));
    t_xpcoll *x = open(c.bytes());
    ASSERT_NE(x, nullptr);
    t_xpcentry *e = xpcoll_findentry(x, gensym("mid.txt"));
    ASSERT_NE(e, nullptr);
    t_sysfile *f = nullptr;
    ASSERT_EQ(xpcoll_openentry(x, e, &f), 0);
    // One reference is the test's, the other belongs to the open entry file.
    EXPECT_EQ(x->refcount, 2);
    uint64_t eof = 0;
    EXPECT_EQ(sysfile_geteof(f, &eof), 0);
    EXPECT_EQ(eof, 6u);
    char buf[64] = {};
    uint64_t n = sizeof buf;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(std::string(buf, n), "inside");
    // Positions count from the entry's first byte, not the container's: 4 leaves `de` of `inside`.
    EXPECT_EQ(sysfile_setpos(f, SYSFILE_FROMSTART, 4), 0);
    n = sizeof buf;
    sysfile_read(f, &n, buf);
    EXPECT_EQ(std::string(buf, n), "de");
    EXPECT_EQ(sysfile_setpos(f, SYSFILE_FROMEOF, -100), 0); // clamped to the entry's start
    n = 3;
    sysfile_read(f, &n, buf);
    EXPECT_EQ(std::string(buf, n), "ins");
    // The last reference goes with the file: a container nobody else holds
    // is freed.
    int16_t vol = xpcoll_getvol(x);
    // The count goes from 2 to 1, so the volume number still leads to the container; closing the
    // file takes it to 0.
    xpcoll_dereference(x);
    EXPECT_EQ(xpcoll_findbyvol(vol), x);
    sysfile_close(f);
    EXPECT_EQ(xpcoll_findbyvol(vol), nullptr);
}

TEST_F(ContainerReader, AContainerInMemoryOpensItsEntriesOverItsBytes) {
    HandMade c;
    uint32_t a = c.add("alpha");
    uint32_t b = c.add("beta");
    c.entry(fields("TEXT", "a.txt", 5, a, XPCENTRY_FLAG_LOWPRIORITY));
    c.entry(fields("ts64", "Plug.tse64", 4, b));
    // Entry offsets count from the container's own header, so the view set below begins at 4, past
    // `junk`. Without it each entry would be read four bytes too early.
    std::string bytes = "junk" + c.bytes(); // a container inside a bigger block
    t_handle h = sysmem_newhandle(bytes.size());
    std::memcpy(*h, bytes.data(), bytes.size());
    t_sysfile *f = nullptr;
    // SYSFILE_FREEHANDLE gives the handle to the file, so the test does not free it.
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_FREEHANDLE, &f), 0);
    ASSERT_EQ(sysfile_setview(f, 4, bytes.size() - 4), 0);
    // On success the container takes the file over, and f is not closed here; on a refusal it
    // would stay with the caller.
    t_xpcoll *x = xpcoll_opensysfile("inner.tsf", fourcc("ts@c"), f, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    xpcoll_reference(x);
    EXPECT_EQ(x->path, XPCOLL_MEMORY_PATH);
    EXPECT_EQ(entryBytes(x, "a.txt"), "alpha");
    EXPECT_EQ(entryBytes(x, "plug.tse64"), "beta");

    // The finders by type, volume and text.
    int16_t vol = 0, low = 0;
    t_fourcc type = 0;
    t_fourcc jsonOrText[] = {fourcc("JSON"), fourcc("TEXT")};
    // With 0 for the volume the search is not tied to one container, and vol comes back as the one
    // that had the entry. low reports its low-priority flag.
    EXPECT_EQ(xpcoll_findentry_typed("A.TXT", 0, &vol, &type, jsonOrText, 2, &low), 0);
    EXPECT_EQ(vol, xpcoll_getvol(x));
    EXPECT_EQ(type, fourcc("TEXT"));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(xpcoll_findentry_typed("plug.tse64", vol, &vol, &type, jsonOrText, 2, &low), -1);
    // A null list with a count of 0 accepts any type, while the same entry fails below because
    // `ts64` is not in the list.
    EXPECT_EQ(xpcoll_entryinfo("plug.tse64", vol, nullptr, 0, &type), 0);
    EXPECT_EQ(type, fourcc("ts64"));
    EXPECT_EQ(xpcoll_entryinfo("plug.tse64", vol, jsonOrText, 2, &type), -1);
    EXPECT_NE(xpcoll_finddll(x, gensym("PLUG.tse64")), nullptr);
    EXPECT_EQ(xpcoll_finddll(x, gensym("a.txt")), nullptr);
    t_xpcentry **found = nullptr;
    int32_t count = 0;
    // The text may stand anywhere in the name: `.t` is in both `a.txt` and `plug.tse64`. The array
    // is the caller's to free, but its entries still belong to the container.
    xpcoll_findentries_containing(x, gensym(".t"), &found, &count);
    EXPECT_EQ(count, 2);
    sysmem_freeptr(found);
    // found still holds the freed pointer here, so the null below shows that the call resets it
    // when nothing matches.
    xpcoll_findentries_containing(x, gensym("zz"), &found, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(found, nullptr);
    xpcoll_dereference(x);
}

TEST_F(ContainerReader, TheContainerMessagesReadAndChangeEntries) {
    HandMade c;
    uint32_t a = c.add("x");
    c.entry(fields("TEXT", "one.txt", 1, a));
    c.entry(fields("TEXT", "two.txt", 1, a));
    t_xpcoll *x = open(c.bytes());
    ASSERT_NE(x, nullptr);
    auto call = [&](const char *msg, void *p1 = nullptr, void *p2 = nullptr) {
        return reinterpret_cast<t_atom_long>(object_method(x, gensym(msg), p1, p2));
    };
    EXPECT_EQ(call("haslowpriority"), 0);
    call("setentryflags", gensym("TWO.txt"), reinterpret_cast<void *>(t_atom_long(XPCENTRY_FLAG_LOWPRIORITY)));
    EXPECT_EQ(call("getentryflags", gensym("two.txt")), XPCENTRY_FLAG_LOWPRIORITY);
    EXPECT_EQ(call("haslowpriority"), 1);
    // A missing name reads as 0, the same as an entry without flags, so the answer alone cannot
    // tell the two apart.
    EXPECT_EQ(call("getentryflags", gensym("missing")), 0);
    call("renameentry", gensym("one.txt"), gensym("Uno.TXT"));
    EXPECT_EQ(xpcoll_findentry(x, gensym("one.txt")), nullptr);
    t_xpcentry *e = xpcoll_findentry(x, gensym("uno.txt"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->storedname, gensym("Uno.TXT"));
    call("renameentry", gensym("missing"), gensym("x")); // nothing happens
    object_free(x);
}

TEST_F(ContainerReader, AnyOtherFileOpensAsAContainerOfOneEntry) {
    folder.write("notes.txt", "just text");
    t_sysfile *f = nullptr;
    std::string full = folder.file("notes.txt");
    ASSERT_EQ(path_opensysfile("notes.txt", path, &f, 1), 0);
    // With a type that is not a container's, the whole file becomes the one entry, under the name
    // given here and with the file's length as its size: nine bytes for `just text`.
    t_xpcoll *x = xpcoll_opensysfile("Notes.txt", fourcc("TEXT"), f, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    t_xpcentry *e = xpcoll_findentry(x, gensym("notes.txt"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 9u);
    EXPECT_EQ(e->flags, uint32_t(XPCENTRY_FLAG_OPEN));
    object_free(x);

    // A container type whose directory is damaged leaves the file to the
    // caller.
    ASSERT_EQ(path_opensysfile("notes.txt", path, &f, 1), 0);
    ConsoleCapture console;
    EXPECT_EQ(xpcoll_opensysfile("notes.txt", fourcc("ts@c"), f, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(console.mentions("notes.txt: error "));
    // The length can be read only while the file is open, so this shows that the refusal did not
    // close it.
    uint64_t eof = 0;
    EXPECT_EQ(sysfile_geteof(f, &eof), 0);
    EXPECT_EQ(eof, 9u);
    sysfile_close(f);
}
