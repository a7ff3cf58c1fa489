#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tessel/runtime/sysshmem.h"

namespace {

// A name of this test run only, so parallel runs never meet.
std::string uniqueName(const char *what) { return std::string("tessel-test-") + what + "-" + std::to_string(getpid()); }

} // namespace

TEST(SharedMemory, AMadeRegionIsSharedByNameForTheUserOnly) {
    std::string name = uniqueName("shared");
    t_sysshmem *made = nullptr;
    ASSERT_EQ(sysshmem_alloc(&made, name.c_str(), 1000, 0), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(sysshmem_getsize(made), 1000u);
    std::memcpy(sysshmem_getptr(made), "hello", 6);

    struct stat st{};
    ASSERT_EQ(stat(("/dev/shm/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);

    t_sysshmem *opened = nullptr;
    ASSERT_EQ(sysshmem_open(&opened, name.c_str(), SYSSHMEM_FLAGS_READONLY), 0);
    EXPECT_EQ(sysshmem_getsize(opened), uint32_t(sysconf(_SC_PAGESIZE))); // whole pages
    EXPECT_STREQ(static_cast<const char *>(sysshmem_getptr(opened)), "hello");
    EXPECT_EQ(sysshmem_close(opened), 0);

    // A second maker of the name gets the same region, grown to its size.
    t_sysshmem *again = nullptr;
    ASSERT_EQ(sysshmem_alloc(&again, name.c_str(), 9000, 0), 0);
    EXPECT_EQ(sysshmem_getsize(again), 9000u);
    EXPECT_STREQ(static_cast<const char *>(sysshmem_getptr(again)), "hello");
    static_cast<char *>(sysshmem_getptr(again))[8999] = 1; // within the region
    EXPECT_EQ(sysshmem_close(again), 0);

    // The maker's close takes the name away.
    EXPECT_EQ(sysshmem_close(made), 0);
    t_sysshmem *gone = reinterpret_cast<t_sysshmem *>(1);
    EXPECT_EQ(sysshmem_open(&gone, name.c_str(), 0), -1);
    EXPECT_EQ(gone, nullptr);
}

TEST(SharedMemory, MissingNamesAndBadArgumentsGiveMinusOne) {
    t_sysshmem *x = reinterpret_cast<t_sysshmem *>(1);
    EXPECT_EQ(sysshmem_open(&x, uniqueName("never-made").c_str(), 0), -1);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(sysshmem_alloc(&x, nullptr, 10, 0), -1);
    EXPECT_EQ(sysshmem_alloc(&x, "negative", -1, 0), -1);
    EXPECT_EQ(sysshmem_alloc(nullptr, "name", 10, 0), -1);
    EXPECT_EQ(sysshmem_close(nullptr), -1);
    EXPECT_EQ(sysshmem_getptr(nullptr), nullptr);
    EXPECT_EQ(sysshmem_getsize(nullptr), 0u);
}

// A region under the name that another user made is neither opened nor
// joined by a maker: it could be read or changed by them.
TEST(SharedMemory, ARegionAnotherUserOwnsIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make a region another user owns";
    std::string name = uniqueName("foreign");
    int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(fchown(fd, kNobody, kNobody), 0);
    close(fd);
    t_sysshmem *x = reinterpret_cast<t_sysshmem *>(1);
    EXPECT_EQ(sysshmem_open(&x, name.c_str(), 0), -1);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(sysshmem_open(&x, name.c_str(), SYSSHMEM_FLAGS_READONLY), -1);
    EXPECT_EQ(sysshmem_alloc(&x, name.c_str(), 8192, 0), -1);
    EXPECT_EQ(x, nullptr);
    struct stat st{};
    ASSERT_EQ(stat(("/dev/shm/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4096) << "a refused maker never grows the region";
    shm_unlink(("/" + name).c_str());
}
