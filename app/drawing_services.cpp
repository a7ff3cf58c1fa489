/*
 * Holds the one shared service table, created on first use.
 */
#include "app/drawing_services.h"

namespace tessel::app {

DrawingServices &drawingServices() {
    static DrawingServices services;
    return services;
}

} // namespace tessel::app
