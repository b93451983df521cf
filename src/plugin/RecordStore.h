// Owns every record object for the whole run, and the bytes of every file they were read from, so
// that a pointer kept in any tree node stays valid whatever is deleted from either tree.
#pragma once

#include "platform/FileContents.h"
#include "plugin/Iobject.h"

#include <deque>
#include <memory>
#include <memory_resource>
#include <vector>

class RecordStore {
public:
    // A deque keeps its elements in place as it grows and holds many in each allocation: a load
    // makes hundreds of thousands of objects. Its blocks come from an arena on the default memory
    // resource, as nothing is given back before the store goes.
    IObj* Make() { return &objects_.emplace_back(); }
    std::size_t Count() const { return objects_.size(); }

    // The path as one text for every object of the load that reads it, made anew when the path
    // differs from the last one asked for.
    const SharedText& PathText(const std::string& path);

    // Keeps a file's bytes for the run: the loaders' record objects point into them.
    void Keep(std::shared_ptr<const FileContents> contents);
    // The kept file that bytes lie in; nullptr for bytes of an object's own.
    const FileContents* SourceOf(const std::uint8_t* bytes) const;
    // The kept file opened last under path; nullptr when none is.
    const FileContents* FileAt(const std::string& path) const;

private:
    std::pmr::monotonic_buffer_resource memory_{std::pmr::get_default_resource()};
    std::pmr::deque<IObj> objects_{&memory_};
    std::vector<std::shared_ptr<const FileContents>> files_;  // in the order of their bytes' addresses
    std::vector<const FileContents*> kept_;                    // in the order they were kept
    SharedText lastPath_;
};
