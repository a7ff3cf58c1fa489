/*
 * Keeps two start-up hooks behind atomic pointers. Installers store with release order and getters
 * load with acquire, so a reader that sees the queue pointer also sees the table filled in before
 * it.
 */
#include "files/load_services.h"
#include "kernel/main_thread.h"

#include <atomic>

namespace tessel::files {
namespace {

std::atomic<const LoadbangQueue *> installedQueue{nullptr};
std::atomic<ReferenceDocumentViewer> installedViewer{nullptr};

} // namespace

void installLoadbangQueue(const LoadbangQueue *functions) {
    TESSEL_ASSERT_MAIN_THREAD();
    static LoadbangQueue copy;
    if (!functions) {
        installedQueue.store(nullptr, std::memory_order_release);
        return;
    }
    // The static copy lets the caller's struct go away after the call.
    copy = *functions;
    installedQueue.store(&copy, std::memory_order_release);
}

const LoadbangQueue &loadbangQueue() {
    // Callers test each function pointer, since the reference itself is always valid.
    static const LoadbangQueue none{};
    const LoadbangQueue *q = installedQueue.load(std::memory_order_acquire);
    return q ? *q : none;
}

void installReferenceDocumentViewer(ReferenceDocumentViewer viewer) {
    TESSEL_ASSERT_MAIN_THREAD();
    installedViewer.store(viewer, std::memory_order_release);
}

ReferenceDocumentViewer referenceDocumentViewer() { return installedViewer.load(std::memory_order_acquire); }

} // namespace tessel::files
