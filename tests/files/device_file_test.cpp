/*
 * Checks device files, which are a run of chunks with the device type in `ampf`, an optional note
 * in `anno` and the patcher in `ptch`. The reading tests give the same bytes to readDevice and,
 * through a file, to loader_loadatsd_tohandle, and expect both to agree. The writing tests start
 * from a patcher file in a temporary tree, have makeDeviceFile or the `makeatsd` message pack it,
 * and look at which file appears and what it holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/device_file_internal.h"
#include "files/fourcc.h"
#include "files_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::files;
using tessel::test::Tree;

namespace {

// Four letters of tag, then the length with its lowest byte first, then the data. The length does
// not count the 8-byte head: `hi` is stored as 2, 0, 0, 0. It is passed apart from the data so
// that a case can claim more than is there.
std::string chunk(const char *tag, const std::string &data, uint32_t claimed) {
    std::string out(tag, 4);
    for (int shift = 0; shift < 32; shift += 8) out += char((claimed >> shift) & 0xff);
    return out + data;
}
std::string chunk(const char *tag, const std::string &data) { return chunk(tag, data, uint32_t(data.size())); }

TEST(DeviceFile, FindsThePatcherBehindTheDeviceType) {
    const std::string patcher = R"({"patcher": {}})";
    // The type has to come before the patcher, so the right chunks in the wrong order are refused.
    // A claimed 0xffffffff would wrap if added to a 32-bit position, and a skipped chunk's length
    // needs the same check as the patcher's own, or the search would leave the file.
    struct Case {
        const char *what;
        std::string bytes;
        bool found;
        t_fourcc type;
    } cases[] = {
        {"written", deviceFileBytes(fourcc("iiii"), "notes", patcher), true, fourcc("iiii")},
        {"no annotation", deviceFileBytes(fourcc("aaaa"), "", patcher), true, fourcc("aaaa")},
        {"other chunks skipped", chunk("ampf", "mmmm") + chunk("zzzz", "xyz") + chunk("ptch", patcher), true,
         fourcc("mmmm")},
        {"patcher first", chunk("ptch", patcher) + chunk("ampf", "aaaa"), false, 0},
        {"no device type", chunk("ptch", patcher), false, 0},
        {"length past the end", chunk("ampf", "aaaa") + chunk("ptch", patcher, 1000), false, 0},
        {"huge length", chunk("ampf", "aaaa") + chunk("ptch", patcher, 0xffffffffu), false, 0},
        {"skipped chunk past the end", chunk("ampf", "aaaa") + chunk("anno", "x", 0x7fffffffu) + chunk("ptch", patcher),
         false, 0},
        {"short header", chunk("ampf", "aaaa") + "ptc", false, 0},
        {"empty", "", false, 0},
    };
    Tree tree("device_file_test");
    for (const Case &c : cases) {
        auto device = readDevice(c.bytes);
        ASSERT_EQ(bool(device), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(device->type, c.type) << c.what;
            EXPECT_EQ(device->patcher, patcher) << c.what;
        }
        tree.put("d.atsd", c.bytes);
        t_handle h = nullptr;
        ASSERT_EQ(loader_loadatsd_tohandle("d.atsd", int16_t(tree.id()), &h), c.found ? 0 : -1) << c.what;
        if (c.found) {
            // The handle holds the patcher without a terminator to go by, so its size sets the
            // string's length.
            EXPECT_EQ(std::string(*h, sysmem_handlesize(h)), patcher) << c.what;
            sysmem_freehandle(h);
        } else {
            EXPECT_EQ(h, nullptr) << c.what;
        }
    }
    t_handle h = nullptr;
    EXPECT_EQ(loader_loadatsd_tohandle("absent.atsd", int16_t(tree.id()), &h), -1);
}

// Null is the sign of failure, so a patcher of no bytes must give a real handle of size 0, which
// the caller still frees.
TEST(DeviceFile, AnEmptyPatcherChunkGivesAnEmptyHandle) {
    Tree tree("device_empty_chunk_test");
    tree.put("d.atsd", chunk("ampf", "aaaa") + chunk("ptch", ""));
    t_handle h = nullptr;
    ASSERT_EQ(loader_loadatsd_tohandle("d.atsd", int16_t(tree.id()), &h), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 0u);
    sysmem_freehandle(h);
}

TEST(DeviceFile, ChunkFindReportsTagAndLengthOfAnyChunk) {
    Tree tree("device_chunks_test");
    tree.put("d.atsd", chunk("anno", "hi") + chunk("ampf", "aaaa"));
    t_sysfile *f = nullptr;
    ASSERT_EQ(path_opensysfile("d.atsd", tree.id(), &f, PATH_READ_PERM), 0);
    // A tag of 0 asks for whichever chunk comes next, and the call writes that chunk's tag and
    // length back into the two variables.
    t_fourcc tag = 0;
    uint32_t length = 0;
    t_handle h = nullptr;
    ASSERT_EQ(atsd_chunk_find(f, &tag, &length, &h), 0);
    EXPECT_EQ(tag, fourcc("anno"));
    EXPECT_EQ(length, 2u);
    sysmem_freehandle(h);
    tag = fourcc("ptch");
    // The file has no `ptch` chunk. h still holds the freed handle before this call, so the null
    // below shows that a failed search clears it.
    EXPECT_EQ(atsd_chunk_find(f, &tag, &length, &h), -1);
    EXPECT_EQ(h, nullptr);
    sysfile_close(f);
}

} // namespace

namespace {

TEST(DeviceFileWriter, PacksThePatcherBesideItAndReplacesAnOldDevice) {
    Tree tree("device_writer_test");
    const std::string patcher = R"({"patcher": {"boxes": []}})";
    tree.put("synth.tesselpat", patcher);
    // The new files are 46 and 64 bytes long, so any of the 500 old bytes left behind would show
    // in the size.
    tree.put("synth.atsd", std::string(500, 'x')); // an old, longer device file
    tree.put("empty.tesselpat", "");
    // The 20 extra bytes are the type chunk, 8 + 4, and the head of the patcher chunk, 8. A note
    // adds another head and its data, ten bytes for the nine characters of `two words`.
    struct Case {
        t_fourcc type;
        const char *annotation;
        size_t extra;
    } cases[] = {{fourcc("mmmm"), nullptr, 20}, {fourcc("iiii"), "two words", 20 + 8 + 10}};
    for (const Case &c : cases) {
        ASSERT_EQ(makeDeviceFile(c.type, "synth.tesselpat", tree.id(), c.annotation), 0);
        std::string bytes = tree.read("synth.atsd");
        EXPECT_EQ(bytes.size(), patcher.size() + c.extra);
        auto device = readDevice(bytes);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->type, c.type);
        EXPECT_EQ(device->patcher, patcher);
        EXPECT_EQ(bytes.find("two words") != std::string::npos, c.annotation != nullptr);
    }
    // An empty patcher is an error for the writer, although the loader accepts an empty `ptch`
    // chunk.
    EXPECT_EQ(makeDeviceFile(fourcc("aaaa"), "empty.tesselpat", tree.id(), nullptr), -1);
    EXPECT_FALSE(tree.exists("empty.atsd"));
}

} // namespace

namespace {

TEST(DeviceFileWriter, AFullPathNameWritesBesideThePatcher) {
    // "makeatsd" with a full path and the folder 0: the device file is made
    // in the patcher's folder, and a dot in a folder's name is no suffix.
    Tree tree("device_suffix_test");
    const std::string patcher = R"({"patcher": {}})";
    // This name has no suffix to replace, so the last dot in the full path is the folder's.
    // Cutting there would make `v1.atsd` beside the folder, which the final check rules out.
    tree.put("v1.d/synth", patcher);
    tree.put("v1.d/pad.tesselpat", patcher);
    struct Case {
        const char *source, *written;
    } cases[] = {{"v1.d/synth", "v1.d/synth.atsd"}, {"v1.d/pad.tesselpat", "v1.d/pad.atsd"}};
    for (const Case &c : cases) {
        std::string full = (tree.path() / c.source).string();
        ASSERT_EQ(makeDeviceFile(fourcc("aaaa"), full.c_str(), 0, nullptr), 0) << c.source;
        EXPECT_TRUE(tree.exists(c.written)) << c.source;
        EXPECT_FALSE(tree.exists(std::string(c.written) + ".writing")) << c.source;
    }
    EXPECT_FALSE(tree.exists("v1.atsd"));
}

} // namespace

namespace {

TEST(DeviceFileWriter, ATypeWordWithoutAFileNameLooksNothingUp) {
    // "makeatsd midi 5": the second atom is no file name, and the type word
    // must not be taken for one.
    Tree tree("device_message_test");
    // A file named like the type word, with a valid patcher and in the default folder, so that a
    // mistaken lookup would succeed and leave `midi.atsd` behind.
    tree.put("midi", R"({"patcher": {}})");
    tessel::test::ScopedDefaultPath here(tree.id());
    t_atom av[2];
    atom_setsym(av, gensym("midi"));
    atom_setlong(av + 1, 5);
    makeatsdMessage(nullptr, gensym("makeatsd"), 2, av);
    EXPECT_FALSE(tree.exists("midi.atsd"));
}

} // namespace
