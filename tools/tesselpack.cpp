// tesselpack: writes a container file from member files at build time, so
// an application or a test can ship its patchers, texts and plug-ins as one
// file. Members keep their file names; flags say which open at load, which
// is the main one and which are copied out when the container opens.
//
//   tesselpack -o OUTPUT [--open NAME]... [--main NAME] [--copytotemp NAME]...
//              [--lowpriority NAME]... [--type NAME=CODE]... FILE...
//
// The output is written under a temporary name and renamed into place, so a
// failed run never leaves a container that looks whole.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/container_tempfolder.h"
#include "tessel/app/runtime.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace fs = std::filesystem;

namespace {

struct Member {
    std::string file; // as given
    std::string name; // its last component, the name inside the container
};

struct Options {
    std::string output;
    std::vector<Member> members;
    std::map<std::string, uint32_t> flags; // by lower-cased member name
    std::map<std::string, std::string> types;
};

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

int usage(const char *why) {
    std::fprintf(stderr,
                 "tesselpack: %s\n"
                 "usage: tesselpack -o OUTPUT [--open NAME]... [--main NAME] [--copytotemp NAME]...\n"
                 "                  [--lowpriority NAME]... [--type NAME=CODE]... FILE...\n",
                 why);
    return 2;
}

// 0, or a usage error's exit code.
int parse(int argc, char **argv, Options &o) {
    static const std::map<std::string, uint32_t> flagOptions = {
        {"--open", XPCENTRY_FLAG_OPEN},
        {"--main", XPCENTRY_FLAG_MAIN},
        {"--copytotemp", XPCENTRY_FLAG_COPYTOTEMP},
        {"--lowpriority", XPCENTRY_FLAG_LOWPRIORITY},
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto flag = flagOptions.find(a);
        bool takesValue = a == "-o" || a == "--type" || flag != flagOptions.end();
        if (takesValue && i + 1 >= argc) return usage((a + " needs a value").c_str());
        if (a == "-o") {
            o.output = argv[++i];
        } else if (flag != flagOptions.end()) {
            o.flags[lower(argv[++i])] |= flag->second;
        } else if (a == "--type") {
            std::string v = argv[++i];
            size_t eq = v.find('=');
            if (eq == std::string::npos || v.size() - eq - 1 != 4) return usage("--type wants NAME=CODE (four characters)");
            o.types[lower(v.substr(0, eq))] = v.substr(eq + 1);
        } else if (a.size() > 1 && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            o.members.push_back({a, fs::path(a).filename().string()});
        }
    }
    if (o.output.empty()) return usage("no output file (-o)");
    std::set<std::string> seen;
    for (const Member &m : o.members) {
        if (!tessel::files::isSingleNameComponent(m.name.c_str())) return usage(("bad member name " + m.file).c_str());
        if (!seen.insert(lower(m.name)).second) return usage(("two members named " + m.name).c_str());
    }
    // A flag or type for a name that is no member is a typing error.
    for (const auto &[name, f] : o.flags)
        if (!seen.count(name)) return usage(("no member named " + name).c_str());
    for (const auto &[name, t] : o.types)
        if (!seen.count(name)) return usage(("no member named " + name).c_str());
    return 0;
}

// The folder's path identifier and the file's name in it.
bool locate(const std::string &file, t_pathid *path, std::string *name, bool mustExist) {
    std::error_code ec;
    fs::path p = fs::absolute(file, ec);
    if (ec) return false;
    char leaf[MAX_PATH_CHARS] = {};
    int16_t err = mustExist ? path_frompathname(p.string().c_str(), path, leaf)
                            : path_frompotentialpathname(p.string().c_str(), path, leaf);
    if (err) return false;
    *name = leaf;
    return true;
}

bool addMember(t_xpcoll *x, const Options &o, const Member &m) {
    t_pathid path = 0;
    std::string leaf;
    if (!locate(m.file, &path, &leaf, true)) {
        std::fprintf(stderr, "tesselpack: %s: no such file\n", m.file.c_str());
        return false;
    }
    std::string key = lower(m.name);
    t_fourcc type = 0;
    if (auto t = o.types.find(key); t != o.types.end())
        fourcc_fromsymbol(gensym(t->second.c_str()), &type);
    else
        path_getfiletype(leaf.c_str(), path, &type);
    uint64_t date = 0;
    path_getfilemoddate(leaf.c_str(), path, &date);
    auto f = o.flags.find(key);
    uint32_t flags = f == o.flags.end() ? 0 : f->second;

    t_sysfile *src = nullptr;
    if (path_opensysfile(leaf.c_str(), path, &src, PATH_READ_PERM) || !src) {
        std::fprintf(stderr, "tesselpack: %s: can't open\n", m.file.c_str());
        return false;
    }
    t_xpcentry *e = xpcoll_addsysfile(x, m.name.c_str(), src, type, date, flags);
    sysfile_close(src);
    if (!e) std::fprintf(stderr, "tesselpack: %s: can't add\n", m.file.c_str());
    return e != nullptr;
}

int pack(const Options &o) {
    t_pathid folder = 0;
    std::string leaf;
    if (!locate(o.output, &folder, &leaf, false)) {
        std::fprintf(stderr, "tesselpack: %s: no such folder\n", o.output.c_str());
        return 1;
    }
    // An existing folder resolves to itself with no file name: the
    // container would be written inside it under a name of its own.
    if (leaf.empty()) {
        std::fprintf(stderr, "tesselpack: %s: is a folder\n", o.output.c_str());
        return 1;
    }
    // The folder the container is written in, as the runtime found it: the
    // rename and the clean-up must reach the very same file.
    char where[MAX_PATH_CHARS] = "";
    if (path_topathname(folder, "", where) != 0) {
        std::fprintf(stderr, "tesselpack: %s: no such folder\n", o.output.c_str());
        return 1;
    }
    const fs::path dir = where;
    std::string temp = "." + leaf + ".part";
    t_xpcoll *x = nullptr;
    if (xpcoll_create(temp.c_str(), folder, &x) != 0) return 1;
    bool ok = true;
    for (const Member &m : o.members) ok = ok && addMember(x, o, m);
    if (xpcoll_finishwrite(x) != 0) ok = false;
    object_free(x);
    // rename replaces an older container in one step.
    std::error_code ec;
    if (ok) {
        fs::rename(dir / temp, dir / leaf, ec);
        if (!ec) return 0;
        std::fprintf(stderr, "tesselpack: %s: can't rename into place: %s\n", o.output.c_str(), ec.message().c_str());
    }
    fs::remove(dir / temp, ec);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (int err = parse(argc, argv, o)) return err;
    runtime_startup();
    int result = pack(o);
    runtime_shutdown();
    return result;
}
