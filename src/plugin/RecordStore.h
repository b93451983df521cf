// Owns every record object for the whole run, so that a pointer kept in any tree node stays valid
// whatever is deleted from either tree.
#pragma once

#include "plugin/Iobject.h"

#include <memory>
#include <vector>

class RecordStore {
public:
    IObj* Make() {
        objects_.push_back(std::make_unique<IObj>());
        return objects_.back().get();
    }
    std::size_t Count() const { return objects_.size(); }

private:
    std::vector<std::unique_ptr<IObj>> objects_;
};
