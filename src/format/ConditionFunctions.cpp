#include "format/ConditionFunctions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct ConditionFunction {
    std::uint32_t index;
    std::string_view name;
    bool firstIsFormId;
    bool secondIsFormId;
};

constexpr bool FormId = true;
constexpr bool Number = false;

// The condition functions that take a FormID (an object, a reference, a faction, a quest, ...),
// by index: UESP's "Oblivion Mod:Function Indices" for the numbers, the Oblivion Construction Set
// wiki's function pages for what each parameter is. Every other function takes no parameter or
// numbers only (an axis, an actor value, a sex, a crime type, a variable's index, a magic
// effect's four-letter code).
constexpr std::array kFunctionsWithFormIds = {
    ConditionFunction{1, "GetDistance", FormId, Number},
    ConditionFunction{27, "GetLineOfSight", FormId, Number},
    ConditionFunction{32, "GetInSameCell", FormId, Number},
    ConditionFunction{42, "SameFaction", FormId, Number},
    ConditionFunction{43, "SameRace", FormId, Number},
    ConditionFunction{44, "SameSex", FormId, Number},
    ConditionFunction{45, "GetDetected", FormId, Number},
    ConditionFunction{47, "GetItemCount", FormId, Number},
    ConditionFunction{53, "GetScriptVariable", FormId, Number},  // the reference, the variable's index
    ConditionFunction{56, "GetQuestRunning", FormId, Number},
    ConditionFunction{58, "GetStage", FormId, Number},
    ConditionFunction{59, "GetStageDone", FormId, Number},  // the quest, the stage
    ConditionFunction{60, "GetFactionRankDifference", FormId, FormId},
    ConditionFunction{66, "GetShouldAttack", FormId, Number},
    ConditionFunction{67, "GetInCell", FormId, Number},
    ConditionFunction{68, "GetIsClass", FormId, Number},
    ConditionFunction{69, "GetIsRace", FormId, Number},
    ConditionFunction{71, "GetInFaction", FormId, Number},
    ConditionFunction{72, "GetIsID", FormId, Number},
    ConditionFunction{73, "GetFactionRank", FormId, Number},
    ConditionFunction{74, "GetGlobalValue", FormId, Number},
    ConditionFunction{76, "GetDisposition", FormId, Number},
    ConditionFunction{79, "GetQuestVariable", FormId, Number},  // the quest, the variable's index
    ConditionFunction{84, "GetDeadCount", FormId, Number},
    ConditionFunction{99, "GetHeadingAngle", FormId, Number},
    ConditionFunction{122, "GetCrime", FormId, Number},  // the actor, the crime type
    ConditionFunction{129, "GetPCIsClass", FormId, Number},
    ConditionFunction{130, "GetPCIsRace", FormId, Number},
    ConditionFunction{132, "GetPCInFaction", FormId, Number},
    ConditionFunction{136, "GetIsReference", FormId, Number},
    ConditionFunction{149, "GetIsCurrentWeather", FormId, Number},
    ConditionFunction{161, "GetIsCurrentPackage", FormId, Number},
    ConditionFunction{162, "IsCurrentFurnitureRef", FormId, Number},
    ConditionFunction{163, "IsCurrentFurnitureObj", FormId, Number},
    ConditionFunction{172, "GetTalkedToPCParam", FormId, Number},
    ConditionFunction{180, "GetDetectionLevel", FormId, Number},
    ConditionFunction{182, "GetEquipped", FormId, Number},
    ConditionFunction{193, "GetPCExpelled", FormId, Number},
    ConditionFunction{195, "GetPCFactionMurder", FormId, Number},
    ConditionFunction{197, "GetPCFactionSteal", FormId, Number},
    ConditionFunction{199, "GetPCFactionAttack", FormId, Number},
    ConditionFunction{201, "GetPCFactionSubmitAuthority", FormId, Number},
    ConditionFunction{223, "IsSpellTarget", FormId, Number},
    ConditionFunction{224, "GetIsPlayerBirthsign", FormId, Number},
    ConditionFunction{228, "GetIsClassDefault", FormId, Number},
    ConditionFunction{230, "GetInCellParam", FormId, FormId},  // the cell, the reference
    ConditionFunction{246, "GetIsUsedItem", FormId, Number},
    ConditionFunction{278, "IsOwner", FormId, Number},
    ConditionFunction{280, "IsCellOwner", FormId, FormId},  // the cell, the owner
    ConditionFunction{288, "GetFriendHit", FormId, Number},
    ConditionFunction{310, "GetInWorldspace", FormId, Number},
};

constexpr bool SortedByIndex() {
    for (std::size_t i = 1; i < kFunctionsWithFormIds.size(); ++i) {
        if (kFunctionsWithFormIds[i - 1].index >= kFunctionsWithFormIds[i].index) return false;
    }
    return true;
}
static_assert(SortedByIndex(), "the lookup below searches the table by index");

}  // namespace

ConditionParameters ConditionFormIdParameters(std::uint32_t functionIndex) {
    const auto found = std::lower_bound(kFunctionsWithFormIds.begin(), kFunctionsWithFormIds.end(), functionIndex,
                                        [](const ConditionFunction& f, std::uint32_t index) { return f.index < index; });
    if (found == kFunctionsWithFormIds.end() || found->index != functionIndex) return {};
    return {found->firstIsFormId, found->secondIsFormId};
}
