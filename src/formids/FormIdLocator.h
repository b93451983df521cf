// Where the FormIDs of a record's data stand: the record schema's ForEachFormId, or a table of a
// test's own. The game-ready merge takes it as a parameter so that its rules can be shown on small
// records whose layout the test itself decides.
#pragma once

#include "format/Tag.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

using FormIdVisit = std::function<void(Tag subrecordTag, std::size_t offset)>;
using FormIdLocator = std::function<void(Tag recordType, std::span<const std::uint8_t> data, const FormIdVisit& visit)>;

// The record schema of the game.
FormIdLocator SchemaFormIdLocator();
