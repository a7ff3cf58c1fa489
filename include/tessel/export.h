/* Linkage of the plug-in interface: every function a plug-in may call is
 * declared with TESSEL_API inside TESSEL_BEGIN_DECLS / TESSEL_END_DECLS, so it
 * has C linkage and is the only kind of symbol libTesselAPI.so exports. */
#ifndef TESSEL_EXPORT_H
#define TESSEL_EXPORT_H

#ifdef __cplusplus
#define TESSEL_BEGIN_DECLS extern "C" {
#define TESSEL_END_DECLS }
#else
#define TESSEL_BEGIN_DECLS
#define TESSEL_END_DECLS
#endif

#if defined(__GNUC__)
#define TESSEL_API __attribute__((visibility("default")))
#define TESSEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
/* Reporting a fault: the compiler lays the branches that lead here out of
 * the way of the code around them. */
#define TESSEL_COLD __attribute__((cold))
#else
#define TESSEL_API
#define TESSEL_PRINTF(fmt, args)
#define TESSEL_COLD
#endif

/* An enumeration whose calls take any int, not only its named values (the
 * drawing settings are stored as given). In C++ it gets int as its fixed
 * underlying type, so every int is one of its values there as well. */
#ifdef __cplusplus
#define TESSEL_OPEN_ENUM : int
#else
#define TESSEL_OPEN_ENUM
#endif

#endif
