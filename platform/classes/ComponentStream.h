#pragma once

// Writing components into a component stream and reading them back: the
// stored properties of a component (in property-table order) and the
// components it owns, nested, in the binary or the text form.

#include "platform/classes/Component.h"
#include "platform/classes/StreamForm.h"

#include <functional>

class QIODevice;

namespace tabulix {

struct TReadOptions {
    // Told the message of each error met while reading (an unknown property
    // or class, a bad value, a name already taken). Returning true skips
    // what failed (the property value, the whole object of an unknown
    // class; a name that cannot be set is left as it was) and reading goes
    // on; false or no handler raises the error.
    std::function<bool(const QString &message)> onError;
    // Owner of the component created when no instance is given.
    TComponent *owner = nullptr;
};

TStreamObject ComponentToStreamObject(const TComponent *component);
// Reads `object` into `instance`; without an instance, a component of the
// registered class the stream names is created (owned by options.owner).
// Every component read gets Loaded() once the whole tree is read.
TComponent *StreamObjectToComponent(const TStreamObject &object, TComponent *instance,
                                    const TReadOptions &options = {});

// Binary form ("TPF0" ...), from and at the device's position.
void WriteComponent(QIODevice &device, const TComponent *component);
TComponent *ReadComponent(QIODevice &device, TComponent *instance, const TReadOptions &options = {});

// Text form.
QString WriteComponentText(const TComponent *component);
TComponent *ReadComponentText(const QString &text, TComponent *instance, const TReadOptions &options = {});

} // namespace tabulix
