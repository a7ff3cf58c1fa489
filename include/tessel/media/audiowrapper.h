/* The audio device wrapper: "jaw_typelist" lists the audio device types the
 * toolkit offers here ("gettypes" (t_symbol ***names, long *count): the
 * shared array, not to be freed), and "jaudiowrapper", made with (owner,
 * type name symbol; the empty symbol takes the first type), owns one device
 * of that type, opens and starts it and calls its owner's audio function
 * on the device's thread:
 *   void io(void *owner, const float *const *ins, int32_t numins,
 *           float *const *outs, int32_t numouts, int32_t frames);
 * Every message is a direct call; arrays handed out are new memory blocks
 * the caller frees with sysmem_freeptr. */
#ifndef TESSEL_MEDIA_AUDIOWRAPPER_H
#define TESSEL_MEDIA_AUDIOWRAPPER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef void (*t_jaudiowrapper_iofn)(void *owner, const float *const *ins, int32_t numins, float *const *outs,
                                     int32_t numouts, int32_t frames);
typedef void *(*t_jaudiowrapper_hardwarefn)(void *owner);

/* Registers both classes and lists the device types (once). */
TESSEL_API void jaudiowrapper_initclass(void);

TESSEL_END_DECLS

#endif
