/* File types: four-character codes ('TEXT' is 0x54455854), the table that
 * maps file-name suffixes to them, and sniffers that recognise a type from a
 * file's first bytes. Suffixes compare without regard to ASCII case. The
 * table is filled at start-up and grows by registration on the main thread;
 * rows and sniffers are never removed. */
#ifndef TESSEL_FILES_FILEFORMAT_H
#define TESSEL_FILES_FILEFORMAT_H

#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

/* Flags of a table row. */
enum {
    FILEFORMAT_FLAG_HELP = 1, /* never appended in suffix completion, kept by fileformat_stripsuffix */
    FILEFORMAT_FLAG_IMAGE = 2 /* the drawing layer reads such files as images */
};

/* The most bytes a sniffer sees, and the most suffixes answered per type. */
enum { FILEFORMAT_SNIFF_BYTES = 256, FILEFORMAT_MAX_SUFFIXES = 64 };

/* A sniffer's test: the open file (null for bytes in memory), the first
 * bytes, 0, how many of them are there (at most the sniffer's count), the
 * file's size (0 for memory) and the sniffer's pattern. Non-zero when the
 * bytes are of the sniffer's type. */
typedef int32_t (*t_sniffer_test)(t_sysfile *f, const unsigned char *bytes, int32_t offset, int32_t available,
                                  uint64_t size, const int16_t *pattern);

/* Codes and symbols: a symbol gives its first four characters, padded with
 * blanks; a code gives its characters without trailing blanks. */
TESSEL_API void fourcc_fromsymbol(t_symbol *s, t_fourcc *code);
TESSEL_API void fourcc_tosymbol(t_fourcc code, t_symbol **s);

/* The table. */
TESSEL_API void file_type_table_init(void);
/* description and kind may be null. */
TESSEL_API void fileformat_registertype(t_symbol *suffix, t_symbol *type, int32_t flags, t_symbol *description,
                                        t_symbol *kind);
/* Adds a sniffer unless one of that type exists; counts above 256 see 256
 * bytes. The pattern is kept, not copied. */
TESSEL_API void fileformat_installsniffer(t_fourcc type, t_sniffer_test test, int32_t count, const int16_t *pattern);

/* A file's type by suffix, and by content when may_sniff is set (a
 * missing suffix, an unregistered one, or one that several types share).
 * False when there is no table, or the name has no dot and nothing sniffed. */
TESSEL_API int16_t fileformat_gettype(const char *name, t_pathid path, t_fourcc *type, const t_fourcc *types,
                                      int16_t count, int16_t may_sniff);
/* 1 when a sniffer recognised the file or the bytes (the type is stored),
 * else 0. A list of count 0 or less offers every sniffer. */
TESSEL_API int16_t fileformat_sniff(const char *name, t_pathid path, t_fourcc *type, const t_fourcc *types,
                                    int16_t count);
TESSEL_API int16_t fileformat_sniffdata(const void *data, uint64_t length, t_fourcc *type, const t_fourcc *types,
                                        int16_t count);

/* Suffix texts. Outputs hold MAX_PATH_CHARS bytes. */
TESSEL_API int16_t fileformat_suffix(const char *name, char *suffix);
TESSEL_API int16_t fileformat_divide(const char *name, char *suffix, char *base);
TESSEL_API void fileformat_findsuffix(const char *name, char *suffix, const t_fourcc *types, int16_t count);
TESSEL_API void fileformat_stripsuffix(char *name, const t_fourcc *types, int16_t count);
TESSEL_API void fileformat_matchsuffix(char *name, const t_fourcc *types, int16_t count, int16_t force);

/* Rows. */
TESSEL_API int16_t fileformat_typeforsuffix(const char *name, t_fourcc *type);
TESSEL_API t_fourcc fileformat_typeforsuffixsym(t_symbol *suffix);
TESSEL_API int32_t fileformat_suffixflags(const char *name);
TESSEL_API void fileformat_suffixfortype(t_fourcc type, t_symbol **suffix);
/* suffixes (and descriptions, when not null) hold FILEFORMAT_MAX_SUFFIXES
 * symbols; the count is returned. */
TESSEL_API int32_t fileformat_suffixesfortype(t_fourcc type, t_symbol **suffixes, t_symbol **descriptions);
TESSEL_API int16_t fileformat_istextsuffix(const char *name);

/* File kinds: named groups of types, objects of the nobox class "filekind"
 * with the attributes "parent", "name", "showextension", "definedpath" and
 * "definedfoldername". Each (suffix, type) pair of the table maps to at
 * most one kind (the first registered). */
typedef struct _filekind t_filekind;
typedef struct _jsurface t_jsurface;

/* 0 with the name of the file's kind; -1 with "folder" or "file". */
TESSEL_API int16_t filekind_getname(const char *name, t_pathid path, t_symbol **kindname);
/* The kind's icon (loaded once, kept for the run), or null. */
TESSEL_API t_jsurface *filekind_nametoicon(t_symbol *kindname);
/* -1 for no such kind; else 0 with the kind's types in a new block the
 * caller frees (sysmem_freeptr), or count 0 and has_types 0. */
TESSEL_API int16_t filekind_getfiletypes(t_symbol *kindname, int32_t *count, t_fourcc **types, int16_t *has_types);
TESSEL_API void filekind_initclass(void);
/* A kind for a name that has none yet. */
TESSEL_API t_filekind *filekind_new(t_symbol *name);
TESSEL_API void filekind_register(t_symbol *kindname, t_symbol *suffix, t_symbol *type);
/* The kind of a file by its type and suffix, or the child kind chosen by
 * the folder it lies in or one of the three above; 0 or -1. */
TESSEL_API int16_t filekind_lookup(const char *name, t_pathid path, t_filekind **kind);
/* Without looking at the file: the kind of the name's suffix and its
 * type, or of the given type's first suffix. "file" when neither is had,
 * the empty symbol when they map to no kind. */
TESSEL_API int16_t filekind_forname(const char *name, t_fourcc type, t_symbol **kindname);
TESSEL_API int16_t filekind_forsuffixtype(t_symbol *suffix, t_symbol *type, t_symbol **kindname);

/* A file's type without sniffing: for a container volume the entry's stored
 * type. 0 when known, else non-zero. */
TESSEL_API int16_t path_getfiletype(const char *name, t_pathid path, t_fourcc *type);

TESSEL_END_DECLS

#endif
