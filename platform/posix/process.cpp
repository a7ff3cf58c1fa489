// Processes through posix_spawn and /proc; window activation through the X
// server (the window manager's active-window request where there is one).
#include "platform/process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <elf.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char **environ;

namespace tessel::platform {

namespace {

std::string procPath(int pid, const char *what) { return "/proc/" + std::to_string(pid) + "/" + what; }

// The state letter of /proc/<pid>/stat: after the name in parentheses,
// which may itself hold blanks and parentheses.
char processState(int pid) {
    std::ifstream in(procPath(pid, "stat"));
    std::string line;
    if (!std::getline(in, line)) return 0;
    size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return 0;
    return line[close + 2];
}

// The ELF identity of a file: class, data order and machine.
bool elfKind(const std::string &path, unsigned char *cls, unsigned char *data, uint16_t *machine) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[20];
    if (!in.read(reinterpret_cast<char *>(h), sizeof h)) return false;
    if (std::memcmp(h, ELFMAG, SELFMAG) != 0) return false;
    *cls = h[EI_CLASS];
    *data = h[EI_DATA];
    // e_machine follows e_type at offset 18, in the file's byte order.
    *machine = h[EI_DATA] == ELFDATA2LSB ? uint16_t(h[18] | (h[19] << 8)) : uint16_t((h[18] << 8) | h[19]);
    return true;
}

Atom atom(Display *d, const char *name) { return XInternAtom(d, name, False); }

std::vector<Window> windowList(Display *d, Window root, Atom property) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<Window> out;
    if (XGetWindowProperty(d, root, property, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        auto *w = reinterpret_cast<unsigned long *>(data);
        out.assign(w, w + count);
    }
    if (data) XFree(data);
    return out;
}

long windowPid(Display *d, Window w, Atom pidAtom) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data) XFree(data);
    return pid;
}

bool hasTitle(Display *d, Window w) {
    XTextProperty name{};
    bool titled = XGetWMName(d, w, &name) && name.value && name.nitems > 0;
    if (name.value) XFree(name.value);
    return titled;
}

} // namespace

int spawnProcess(const std::string &path, const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn (not posix_spawnp): the path is run as given, never
    // looked up or handed to a shell.
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0 || pid <= 0) return 0;
    // A child that ends must be waited for, or it stays as a zombie that
    // still looks alive: one small thread waits for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return int(pid);
}

int currentProcessId() { return int(getpid()); }

std::vector<int> processIds() {
    std::vector<int> out;
    DIR *dir = opendir("/proc");
    if (!dir) return out;
    while (dirent *e = readdir(dir)) {
        char *end = nullptr;
        long id = std::strtol(e->d_name, &end, 10);
        if (end && *end == '\0' && id > 0 && id <= INT_MAX) out.push_back(int(id));
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

bool processRunning(int pid) {
    if (pid <= 0) return false;
    char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X' && state != 'x';
}

bool processExecutable(int pid, std::string *path) {
    if (pid <= 0 || !path) return false;
    char buf[PATH_MAX];
    ssize_t n = readlink(procPath(pid, "exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    path->assign(buf, size_t(n));
    return true;
}

bool fileIdentity(const std::string &path, FileIdentity *id) {
    struct stat st{};
    if (!id || stat(path.c_str(), &st) != 0) return false;
    id->device = uint64_t(st.st_dev);
    id->inode = uint64_t(st.st_ino);
    return true;
}

bool isNativeExecutable(const std::string &path) {
    unsigned char cls = 0, data = 0, ownCls = 0, ownData = 0;
    uint16_t machine = 0, ownMachine = 0;
    if (!elfKind(path, &cls, &data, &machine)) return false;
    if (!elfKind("/proc/self/exe", &ownCls, &ownData, &ownMachine)) return false;
    return cls == ownCls && data == ownData && machine == ownMachine;
}

bool activateProcessWindow(int pid) {
    const char *name = std::getenv("DISPLAY");
    if (pid <= 0 || !name || !*name) return false;
    Display *d = XOpenDisplay(name);
    if (!d) return false;
    Window root = DefaultRootWindow(d);
    Atom pidAtom = atom(d, "_NET_WM_PID");
    // The window manager's list of its windows; without one, the root's
    // children. Both come bottom first: they are walked from the top.
    std::vector<Window> windows = windowList(d, root, atom(d, "_NET_CLIENT_LIST_STACKING"));
    bool managed = !windows.empty();
    if (!managed) {
        Window rootBack, parent, *kids = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, root, &rootBack, &parent, &kids, &n) && kids) windows.assign(kids, kids + n);
        if (kids) XFree(kids);
    }
    std::reverse(windows.begin(), windows.end());
    bool done = false;
    for (Window w : windows) {
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(d, w, &attrs) || attrs.override_redirect || attrs.map_state != IsViewable) continue;
        if (windowPid(d, w, pidAtom) != pid || !hasTitle(d, w)) continue;
        if (managed) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2; // a request from a pager: honoured at once
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XRaiseWindow(d, w);
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
        }
        XSync(d, False);
        done = true;
        break;
    }
    XCloseDisplay(d);
    return done;
}

} // namespace tessel::platform
