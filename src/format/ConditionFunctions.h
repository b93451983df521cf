// The condition record (CTDA, or the older CTDT without the last 4 bytes):
//   0  type: the compare operator in the upper 4 bits, flags in the lower (0x04: the value is a
//      global variable's FormID instead of a float)
//   4  the value compared with
//   8  the function's index
//   12 the first parameter, 16 the second: a number or a FormID, as the function takes them
#pragma once

#include <cstdint>

inline constexpr std::uint8_t ConditionUsesGlobalFlag = 0x04;
inline constexpr int ConditionTypeOffset = 0;
inline constexpr int ConditionValueOffset = 4;
inline constexpr int ConditionFunctionOffset = 8;
inline constexpr int ConditionFirstParameterOffset = 12;
inline constexpr int ConditionSecondParameterOffset = 16;

struct ConditionParameters {
    bool firstIsFormId = false;
    bool secondIsFormId = false;
};

// Which parameters of the condition function with this index are FormIDs (neither for a
// function that takes none, or only numbers, or one the table does not know).
ConditionParameters ConditionFormIdParameters(std::uint32_t functionIndex);
