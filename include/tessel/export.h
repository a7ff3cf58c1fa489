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
#else
#define TESSEL_API
#define TESSEL_PRINTF(fmt, args)
#endif

#endif
