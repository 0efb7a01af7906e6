// Built into the tests only under ThreadSanitizer. QProcess starts a child
// with clone(CLONE_VM | CLONE_VFORK); ThreadSanitizer's clone() takes every
// clone for a fork and runs its after-fork bookkeeping in the child, which
// then lands in the parent's memory: later threads die ("starting new threads
// after multi-threaded fork") and the parent's locks go unseen, so races are
// reported that are none. Without CLONE_VM the child is a true fork, which
// ThreadSanitizer handles; the parent still waits until the child has exec'd.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stapel, int flags, void* arg, ...) noexcept
{
    va_list weitere;
    va_start(weitere, arg);
    auto* elternTid = va_arg(weitere, pid_t*);
    void* tls = va_arg(weitere, void*);
    auto* kindTid = va_arg(weitere, pid_t*);
    va_end(weitere);
    using Klon = int (*)(int (*)(void*), void*, int, void*, ...);
    // the next clone() is ThreadSanitizer's, which hands over to the C library's
    static const auto weiter = reinterpret_cast<Klon>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK))
        flags &= ~CLONE_VM;
    return weiter(fn, stapel, flags, arg, elternTid, tls, kindTid);
}
