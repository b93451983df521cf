// Pieces of the messages the formids library gives when it fails: FormIDs and record types as a
// modder reads them.
#pragma once

#include <cstdint>
#include <string>

// "0001ABCD": upper case, at least digits long (at most 8), longer where the value needs it.
std::string HexText(std::uint32_t value, int digits = 8);
std::string RecordTypeTag(std::uint32_t type);             // the four bytes of TagValue("NPC_")
