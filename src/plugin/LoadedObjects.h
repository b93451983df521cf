// What both group loaders make of the loader walk's steps: a record object, and a node's text.
#pragma once

#include "format/ByteSpan.h"
#include "format/LoaderWalk.h"
#include "format/Tag.h"
#include "plugin/RecordStore.h"

#include <algorithm>
#include <string>

// A record object of a Record or WorldObject step, pointing into the file's bytes.
inline IObj* MakeLoadedObject(RecordStore& records, const LoaderStep& object, Tag type, const std::string& path) {
    IObj* made = records.Make();
    made->Size = object.size;
    made->Raw = RecordBytes::View(object.bytes.data());
    made->Offset = object.offset;
    type.StoreTo(made->Type);
    made->SourceFile = records.PathText(path);
    return made;
}

// A record's or worldspace's node text: its editor ID up to its first NUL, or empty without one.
// The editor ID goes through editorIdBuf, which keeps the one read last (most fit its buffer).
inline std::string NodeTextOf(const LoaderStep& step, std::string& editorIdBuf) {
    if (!step.editorId) return {};
    editorIdBuf.assign(*step.editorId);
    return std::string(NulTerminatedText(editorIdBuf));
}
