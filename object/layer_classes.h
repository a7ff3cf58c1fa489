// The internal classes of layers above the object system that its start-up
// still makes in its fixed order: the drawing object, reference pages, the
// runtime's symbol object and XML tree, parameters and projects. The
// application installs them before start-up runs; an empty slot is skipped,
// as the class of a layer that is not there.
#pragma once

namespace tessel::object {

struct LayerClasses {
    void (*sketch)() = nullptr;
    void (*referencePages)() = nullptr;
    void (*symobject)() = nullptr;
    void (*xmlTree)() = nullptr;
    void (*parameters)() = nullptr;
    void (*projects)() = nullptr;
};

LayerClasses &layerClasses();

} // namespace tessel::object
