#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/path_table.h"
#include "tessel/files/path.h"
#include "tessel/kernel/fileio.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/thread.h"

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class AsyncFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.made());
        path_ = tessel::files::pathTableAdd(folder_.string());
        ASSERT_EQ(asyncfile_init(), 0);
    }
    void put(const char *name, const std::string &bytes) { dir_.write(name, bytes); }
    std::string get(const char *name) { return dir_.read(name); }
    tessel::test::TempFolder dir_{"tessel-asyncfile"};
    const fs::path &folder_ = dir_.path();
    t_pathid path_ = 0;
};

TEST_F(AsyncFile, ASynchronousReadReturnsWithTheBytesInTheBuffer) {
    put("a.txt", "hello, world");
    t_asyncfile *f = nullptr;
    ASSERT_EQ(asyncfile_create("a.txt", path_, PATH_READ_PERM, 0, &f, 77), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->value, 77u);
    char buf[16] = {};
    t_asyncfile_params p{};
    p.file = f;
    p.flags = ASYNCFILE_FLAG_SYNC;
    p.buffer = buf;
    p.count = 5;
    p.position = 7;
    ASSERT_EQ(asyncfile_read(&p), 0);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.count, 5u);
    EXPECT_EQ(p.transferred, 5u);
    EXPECT_EQ(std::string(buf), "world");
    uint64_t len = 0;
    EXPECT_EQ(asyncfile_geteof(f, &len), 0);
    EXPECT_EQ(len, 12u);
    EXPECT_EQ(asyncfile_close(f), 0);
}

std::atomic<int> callbacks{0};
std::atomic<int> callbacksOffThread{0};
void *countCallback(t_asyncfile_params *) {
    ++callbacks;
    if (!systhread_ismainthread()) ++callbacksOffThread;
    return nullptr;
}

TEST_F(AsyncFile, WritesRunInOrderWithTheirCallbacksOnTheIoThread) {
    t_asyncfile *f = nullptr;
    ASSERT_EQ(asyncfile_create("out.txt", path_, PATH_RW_PERM, 0, &f, 0), 0);
    callbacks = callbacksOffThread = 0;
    const char *parts[] = {"abc", "def", "ghi"};
    std::vector<t_asyncfile_params *> ps;
    for (int i = 0; i < 3; ++i) {
        t_asyncfile_params *p = asyncfile_params_new();
        p->file = f;
        p->buffer = const_cast<char *>(parts[i]);
        p->count = 3;
        p->position = 3 * i;
        p->callback = asyncfile_callback_new((method)countCallback);
        ASSERT_EQ(asyncfile_write(p), 0);
        ps.push_back(p);
    }
    EXPECT_EQ(asyncfile_seteof(f, 8), 0); // synchronous, after the writes
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(callbacksOffThread, 3);
    for (t_asyncfile_params *p : ps) {
        EXPECT_EQ(p->result, 0);
        EXPECT_EQ(p->transferred, 3u);
        asyncfile_params_free(p);
    }
    asyncfile_close(f);
    EXPECT_EQ(get("out.txt"), "abcdefgh");
}

TEST_F(AsyncFile, AReadAtAnUnreachablePositionFails) {
    put("b.txt", "0123456789");
    t_asyncfile *f = nullptr;
    ASSERT_EQ(asyncfile_create("b.txt", path_, PATH_READ_PERM, 0, &f, 0), 0);
    char buf[4] = {'x', 'x', 'x', 'x'};
    t_asyncfile_params p{};
    p.file = f;
    p.flags = ASYNCFILE_FLAG_SYNC;
    p.buffer = buf;
    p.count = 4;
    p.position = -5;
    ASSERT_EQ(asyncfile_read(&p), 0);
    EXPECT_NE(p.result, 0);
    EXPECT_EQ(p.transferred, 0u);
    EXPECT_EQ(buf[0], 'x'); // nothing read from another offset
    asyncfile_close(f);
}

TEST_F(AsyncFile, AMemoryFileReadPastItsEndReadsFromTheEnd) {
    char data[] = "abcdef";
    t_sysfile *mem = nullptr;
    ASSERT_EQ(sysfile_openptrsize(data, 6, 0, &mem), 0);
    t_asyncfile h{mem, 0, 1};
    char buf[4] = {};
    t_asyncfile_params p{};
    p.file = &h;
    p.flags = ASYNCFILE_FLAG_SYNC;
    p.buffer = buf;
    p.count = 4;
    p.position = 100;
    ASSERT_EQ(asyncfile_read(&p), 0);
    EXPECT_EQ(p.transferred, 0u); // positioned at the end (6), nothing more to read
    p.position = 4;
    p.count = 4;
    asyncfile_read(&p);
    EXPECT_EQ(p.transferred, 2u);
    EXPECT_EQ(std::string(buf, 2), "ef");
    sysfile_close(mem);
}

TEST_F(AsyncFile, RequestsWithoutAnOpenFileCompleteWithMinusOneAndTheirCallback) {
    callbacks = 0;
    t_asyncfile closed{nullptr, 0, 1};
    t_asyncfile_params p{};
    p.file = &closed;
    p.flags = ASYNCFILE_FLAG_SYNC;
    p.callback = (method)countCallback;
    ASSERT_EQ(asyncfile_read(&p), 0);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(asyncfile_geteof(&closed, nullptr), -1);
    EXPECT_EQ(asyncfile_read(nullptr), -1);
    auto *h = static_cast<t_asyncfile *>(static_cast<void *>(sysmem_newptrclear(sizeof(t_asyncfile))));
    EXPECT_EQ(asyncfile_close(h), 0); // no file: freed without a request
    t_asyncfile *none = reinterpret_cast<t_asyncfile *>(1);
    EXPECT_NE(asyncfile_create("missing.txt", path_, PATH_READ_PERM, 0, &none, 0), 0);
    EXPECT_EQ(none, nullptr);
}

void *slowCallback(t_asyncfile_params *p) {
    auto *gate = static_cast<std::atomic<bool> *>(p->callervalue);
    while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

TEST_F(AsyncFile, AFullRingRefusesTheNextRequest) {
    t_asyncfile closed{nullptr, 0, 1};
    std::atomic<bool> gate{false};
    t_asyncfile_params blocker{};
    blocker.file = &closed;
    blocker.callback = (method)slowCallback;
    blocker.callervalue = &gate;
    ASSERT_EQ(asyncfile_read(&blocker), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the thread takes the blocker
    std::vector<t_asyncfile_params> many(4097);
    int accepted = 0;
    for (auto &p : many) {
        p.file = &closed;
        if (asyncfile_read(&p) == 0) ++accepted;
    }
    EXPECT_EQ(accepted, 4096);
    gate = true;
    t_asyncfile_params last{};
    last.file = &closed;
    last.flags = ASYNCFILE_FLAG_SYNC;
    bool queued = false;
    for (int i = 0; i < 5000 && !queued; ++i) {
        queued = asyncfile_read(&last) == 0; // waits for everything before it
        if (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(queued);
    EXPECT_EQ(many.front().result, -1);
    EXPECT_EQ(many[4095].result, -1);
}

TEST_F(AsyncFile, SynchronousSubmittersEachWaitForTheirOwnRequest) {
    put("c.txt", std::string(64, 'z'));
    t_asyncfile *f = nullptr;
    ASSERT_EQ(asyncfile_create("c.txt", path_, PATH_READ_PERM, 0, &f, 0), 0);
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                char buf[8] = {};
                t_asyncfile_params p{};
                p.file = f;
                p.flags = ASYNCFILE_FLAG_SYNC;
                p.buffer = buf;
                p.count = 8;
                p.position = (t * 8 + i) % 56;
                asyncfile_read(&p);
                if (p.transferred == 8 && std::string(buf, 8) == "zzzzzzzz") ++ok;
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(ok, 400);
    asyncfile_close(f);
}

} // namespace
