// Named, system-wide counting semaphores.
#pragma once

namespace tessel::platform {

struct NamedSemaphore;

// Creates or opens; null on refusal.
NamedSemaphore *semaphoreCreate(const char *name, unsigned initialCount);
NamedSemaphore *semaphoreOpen(const char *name);
bool semaphoreClose(NamedSemaphore *s);
bool semaphorePost(NamedSemaphore *s);
bool semaphoreWait(NamedSemaphore *s);
bool semaphoreTryWait(NamedSemaphore *s);

} // namespace tessel::platform
