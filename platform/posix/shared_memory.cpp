// Named shared memory through shm_open: objects are made with mode 0600 (the
// current user only). A name is mapped to one POSIX shared-memory name: a
// leading "/" and no other "/". The maker removes the name when it closes
// its region, as a named mapping of the original system goes away with its
// last handle; regions already mapped elsewhere stay valid. A region found
// by its name is joined only when it is a plain shared-memory object of this
// user: the shared folder is open to every user, and a region another user
// planted under an expected name would let them read or change ours.
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

namespace tessel::platform {

struct SharedMemory {
    void *address = nullptr;
    uint64_t size = 0;
    uint64_t mapped = 0;
    int fd = -1;
    bool made = false;
    std::string name;
};

namespace {

std::string posixName(const std::string &name) {
    std::string out = "/";
    for (char c : name) out += c == '/' ? '_' : c;
    return out;
}

uint64_t pageRounded(uint64_t n) {
    uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

// Whether a region found by its name may be joined.
bool ownRegion(const struct stat &st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

// Maps the object whole; frees what was made on failure.
SharedMemory *finish(SharedMemory *m, bool readOnly) {
    m->address = mmap(nullptr, m->mapped, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, m->fd, 0);
    if (m->address == MAP_FAILED) {
        close(m->fd);
        if (m->made) shm_unlink(m->name.c_str());
        delete m;
        return nullptr;
    }
    return m;
}

} // namespace

SharedMemory *sharedMemoryCreate(const std::string &name, uint64_t size, bool readOnly) {
    if (name.empty() || size == 0 || name.size() >= NAME_MAX) return nullptr;
    auto *m = new (std::nothrow) SharedMemory;
    if (!m) return nullptr;
    m->name = posixName(name);
    m->fd = shm_open(m->name.c_str(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (m->fd >= 0) {
        m->made = true;
    } else if (errno == EEXIST) {
        // An existing region of that name is opened instead, as named
        // mappings are.
        m->fd = shm_open(m->name.c_str(), O_RDWR, 0);
    }
    struct stat st{};
    if (m->fd < 0 || fstat(m->fd, &st) != 0 || !ownRegion(st)) {
        if (m->fd >= 0) close(m->fd);
        if (m->made) shm_unlink(m->name.c_str());
        delete m;
        return nullptr;
    }
    // A region smaller than asked grows: touching past its end would fault.
    if (uint64_t(st.st_size) < size && ftruncate(m->fd, off_t(size)) != 0) {
        close(m->fd);
        if (m->made) shm_unlink(m->name.c_str());
        delete m;
        return nullptr;
    }
    m->size = size;
    m->mapped = size;
    return finish(m, readOnly);
}

SharedMemory *sharedMemoryOpen(const std::string &name, bool readOnly) {
    if (name.empty() || name.size() >= NAME_MAX) return nullptr;
    auto *m = new (std::nothrow) SharedMemory;
    if (!m) return nullptr;
    m->name = posixName(name);
    m->fd = shm_open(m->name.c_str(), readOnly ? O_RDONLY : O_RDWR, 0);
    struct stat st{};
    if (m->fd < 0 || fstat(m->fd, &st) != 0 || !ownRegion(st) || st.st_size <= 0) {
        if (m->fd >= 0) close(m->fd);
        delete m;
        return nullptr;
    }
    m->mapped = uint64_t(st.st_size);
    m->size = pageRounded(m->mapped);
    return finish(m, readOnly);
}

void *sharedMemoryAddress(const SharedMemory *m) { return m ? m->address : nullptr; }
uint64_t sharedMemorySize(const SharedMemory *m) { return m ? m->size : 0; }

bool sharedMemoryClose(SharedMemory *m) {
    if (!m) return false;
    bool ok = munmap(m->address, m->mapped) == 0;
    ok = close(m->fd) == 0 && ok;
    if (m->made) shm_unlink(m->name.c_str());
    delete m;
    return ok;
}

} // namespace tessel::platform
