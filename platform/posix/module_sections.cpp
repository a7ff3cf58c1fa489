// Named sections of ELF shared objects, read from the file: the section
// header table and its name table are checked against the file's size
// before any of their offsets is used, so a truncated or hostile file gives
// an error and never a read outside it.
#include "platform/module_sections.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace tessel::platform {

namespace {

bool readAt(std::ifstream &in, uint64_t offset, void *into, uint64_t size) {
    in.seekg(std::streamoff(offset));
    in.read(static_cast<char *>(into), std::streamsize(size));
    return bool(in);
}

bool inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

int readModuleSection(const std::string &path, const char *section, std::string *bytes) {
    if (!section || !bytes) return EINVAL;
    bytes->clear();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return errno ? errno : ENOENT;
    const uint64_t fileSize = uint64_t(in.tellg());
    Elf64_Ehdr header;
    if (fileSize < sizeof header || !readAt(in, 0, &header, sizeof header)) return ENOEXEC;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
        return ENOEXEC;
    const uint64_t count = header.e_shnum;
    if (count == 0 || header.e_shstrndx >= count || !inside(header.e_shoff, count * sizeof(Elf64_Shdr), fileSize))
        return ENOEXEC;
    std::vector<Elf64_Shdr> sections(count);
    if (!readAt(in, header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr))) return EIO;
    const Elf64_Shdr &names = sections[header.e_shstrndx];
    if (!inside(names.sh_offset, names.sh_size, fileSize)) return ENOEXEC;
    std::string nameTable(names.sh_size, '\0');
    if (names.sh_size && !readAt(in, names.sh_offset, nameTable.data(), names.sh_size)) return EIO;
    for (const Elf64_Shdr &s : sections) {
        if (s.sh_name >= nameTable.size()) continue;
        const char *name = nameTable.c_str() + s.sh_name;
        if (std::strcmp(name, section) != 0) continue;
        if (s.sh_type == SHT_NOBITS || !inside(s.sh_offset, s.sh_size, fileSize)) return ENOEXEC;
        bytes->resize(s.sh_size);
        if (s.sh_size && !readAt(in, s.sh_offset, bytes->data(), s.sh_size)) return EIO;
        return 0;
    }
    return ENOENT;
}

} // namespace tessel::platform
