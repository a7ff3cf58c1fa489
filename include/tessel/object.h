/* Object and class model. */
#ifndef TESSEL_OBJECT_H
#define TESSEL_OBJECT_H

#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/registry.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/command.h"
#include "tessel/object/event_context.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/format.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object_methods.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/through.h"
#include "tessel/object/attr_args.h"

#endif
