#pragma once

#include <utility>

namespace quillbrae {

// Stores `value` in `field` of `object` and emits the object's `changed` signal, but only when the
// value differs from the stored one: the capture and workbench models announce real changes only,
// so writing the value already there never makes a view redraw.
template <class Object, class Value>
void assignObserved(Object& object, Value& field, Value value, void (Object::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(object.*changed)();
}

} // namespace quillbrae
