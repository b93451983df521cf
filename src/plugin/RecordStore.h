// Owns every record object for the whole run, so that a pointer kept in any tree node stays valid
// whatever is deleted from either tree.
#pragma once

#include "plugin/Iobject.h"

#include <deque>

class RecordStore {
public:
    // A deque keeps its elements in place as it grows and holds many in each allocation: a load
    // makes hundreds of thousands of objects.
    IObj* Make() { return &objects_.emplace_back(); }
    std::size_t Count() const { return objects_.size(); }

private:
    std::deque<IObj> objects_;
};
