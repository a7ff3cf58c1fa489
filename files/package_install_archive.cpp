// The archive reader "tesselzlib" over the zip support of the JUCE core:
// the member list, one member's bytes, unpacking below a folder and
// writing a folder as an archive. Package archives come from outside, so
// a member whose name would land outside the destination, or a link,
// makes the whole unpack fail before anything is written.
#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "files/package_install_internal.h"
#include "kernel/toolkit_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::files {

bool archiveMemberIsContained(const std::string &member) {
    if (member.empty() || member[0] == '/' || member.find('\\') != std::string::npos ||
        member.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= member.size()) {
        size_t slash = member.find('/', start);
        std::string part = member.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "." || part == "..") return false;
        if (part.empty() && slash != std::string::npos && slash + 1 != member.size()) return false; // "a//b"
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

namespace {

struct ArchiveReader {
    t_object ob;
};

juce::File fileOf(t_symbol *path) { return juce::File(tessel::kernel::toolkitText(path ? path->s_name : "")); }

std::unique_ptr<juce::ZipFile> open(t_symbol *path) {
    juce::File f = fileOf(path);
    if (!f.existsAsFile()) return nullptr;
    auto zip = std::make_unique<juce::ZipFile>(f);
    return zip;
}

void *getfilelist(ArchiveReader *, t_symbol *path) {
    auto zip = open(path);
    if (!zip) return nullptr;
    t_atomarray *list = atomarray_new(0, nullptr);
    if (!list) return nullptr;
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    for (int i = 0; i < zip->getNumEntries(); ++i) {
        t_atom a;
        atom_setobj(&a, reinterpret_cast<t_object *>(string_new(zip->getEntry(i)->filename.toRawUTF8())));
        if (a.a_w.w_obj) atomarray_appendatom(list, &a);
    }
    return list;
}

// The results travel as the pointer-sized answer of object_method: null
// for success.
void *result(t_max_err err) { return reinterpret_cast<void *>(intptr_t(err)); }

// A member read into memory is at most this long. The size an archive
// declares is what the reading reserves, and a package description is read
// before the user is asked: a few bytes must not claim gigabytes.
constexpr juce::int64 kMostMemberBytes = 16 * 1024 * 1024;

void *getfiledata(ArchiveReader *, t_symbol *path, t_symbol *member, t_handle *data, t_atom_long *length) {
    if (!data || !length || !member) return result(-1);
    *data = nullptr;
    *length = 0;
    auto zip = open(path);
    int index = zip ? zip->getIndexOfFileName(tessel::kernel::toolkitText(member->s_name)) : -1;
    if (index < 0 || zip->getEntry(index)->uncompressedSize > kMostMemberBytes) return result(-1);
    std::unique_ptr<juce::InputStream> in(zip->createStreamForEntry(index));
    if (!in) return result(-1);
    juce::MemoryBlock bytes;
    if (in->readIntoMemoryBlock(bytes, ssize_t(kMostMemberBytes) + 1) > size_t(kMostMemberBytes)) return result(-1);
    t_handle h = sysmem_newhandle(t_atom_long(bytes.getSize()));
    if (!h) return result(-1);
    if (bytes.getSize()) std::memcpy(*h, bytes.getData(), bytes.getSize());
    *data = h;
    *length = t_atom_long(bytes.getSize());
    return result(0);
}

void *unzip(ArchiveReader *, t_symbol *path, t_symbol *destination) {
    auto zip = open(path);
    juce::File dest = fileOf(destination);
    if (!zip || !dest.isDirectory()) return result(-1);
    for (int i = 0; i < zip->getNumEntries(); ++i) {
        const juce::ZipFile::ZipEntry *e = zip->getEntry(i);
        if (!e || e->isSymbolicLink || !archiveMemberIsContained(e->filename.toStdString())) return result(-1);
    }
    for (int i = 0; i < zip->getNumEntries(); ++i)
        if (zip->uncompressEntry(i, dest, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no)
                .failed())
            return result(-1);
    return result(0);
}

void *zipext(ArchiveReader *, t_symbol *folder, t_symbol *destination, t_symbol *suffix) {
    juce::File source = fileOf(folder);
    if (!source.isDirectory() || !destination) return result(-1);
    juce::File target(tessel::kernel::toolkitText(destination->s_name) + tessel::kernel::toolkitText(suffix ? suffix->s_name : ""));
    juce::ZipFile::Builder builder;
    // Members are named below the folder's own name, as an archive of one
    // package folder is laid out; the folder's own member comes first, since
    // it names the top folder when the archive is installed again.
    builder.addEntry(new juce::MemoryInputStream(nullptr, 0, false), 0, source.getFileName() + "/",
                     source.getLastModificationTime());
    for (const auto &f : source.findChildFiles(juce::File::findFiles, true))
        builder.addFile(f, 9, source.getFileName() + "/" + f.getRelativePathFrom(source).replaceCharacter('\\', '/'));
    juce::File temp = target.getSiblingFile(target.getFileName() + ".writing");
    bool ok = false;
    {
        juce::FileOutputStream out(temp);
        ok = out.openedOk() && out.setPosition(0) && out.truncate().wasOk() && builder.writeToStream(out, nullptr);
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }
    if (!ok || !temp.moveFileTo(target)) {
        temp.deleteFile();
        return result(-1);
    }
    return result(0);
}

void *readerNew();

} // namespace

t_class *archiveReaderClass() {
    static t_class *c = [] {
        t_class *k = class_new("tesselzlib", reinterpret_cast<method>(readerNew), nullptr, int32_t(sizeof(ArchiveReader)), nullptr, 0, 0);
        if (!k) return k;
        class_addmethod(k, reinterpret_cast<method>(getfilelist), "getfilelist", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(getfiledata), "getfiledata", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(unzip), "unzip", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(zipext), "zipext", ATOMTYPE_CANT, 0);
        return k;
    }();
    return c;
}

namespace {
void *readerNew() { return archiveReaderClass() ? object_alloc(archiveReaderClass()) : nullptr; }
} // namespace

t_object *newArchiveReader() { return static_cast<t_object *>(readerNew()); }

void registerArchiveReader() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Others make the reader by name; a class of that name registered
        // earlier keeps the name.
        if (t_class *c = archiveReaderClass()) class_register(gensym("nobox"), c);
    });
}

} // namespace tessel::files
