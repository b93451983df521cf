#include "format/RecordSchema.h"

#include "format/ConditionFunctions.h"
#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/RecordSchemaTable.h"
#include "format/Subrecords.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kFormIdSize = 4;

// docs/behaviour.md "FormIDs the record schema leaves out": package locations and targets.
// Package location types that name an object: a reference (0), a cell (1), an object (4). The
// others are the current (2) or editor (3) location and an object type code (5). (As the
// Construction Set wiki's GetPackageLocationData gives them: an object for Reference, Cell, Object.)
bool LocationNamesObject(std::uint32_t type) { return type == 0 || type == 1 || type == 4; }
// Package target types that name an object: a reference (0), an object (1); 2 is a type code.
bool TargetNamesObject(std::uint32_t type) { return type == 0 || type == 1; }

// Each record type's fields, ordered by subrecord and then offset, so the FormIDs of one subrecord
// come out in ascending order.
const std::unordered_map<Tag, std::vector<FormIdField>>& FieldsByRecordType() {
    static const auto byType = [] {
        std::unordered_map<Tag, std::vector<FormIdField>> map;
        for (const RecordSchemaEntry& entry : RecordSchemaTable()) {
            std::vector<FormIdField> fields = entry.fields;
            std::sort(fields.begin(), fields.end(), [](const FormIdField& a, const FormIdField& b) {
                return std::tie(a.subrecord, a.offset) < std::tie(b.subrecord, b.offset);
            });
            map.emplace(entry.recordType, std::move(fields));
        }
        return map;
    }();
    return byType;
}

// Orders fields against a subrecord's tag, to find the fields of one subrecord.
struct FieldTagOrder {
    bool operator()(const FormIdField& field, Tag tag) const { return field.subrecord < tag; }
    bool operator()(Tag tag, const FormIdField& field) const { return tag < field.subrecord; }
};

class SubrecordFormIds {
public:
    SubrecordFormIds(std::span<const std::uint8_t> recordData, const Subrecord& subrecord,
                     const std::function<void(Tag, std::size_t)>& visit)
        : dataStart_(static_cast<std::size_t>(subrecord.data.data() - recordData.data())),
          subrecord_(subrecord),
          visit_(visit) {}

    void Visit(const FormIdField& field) const {
        switch (field.layout) {
            case FormIdLayout::Single:
                At(field.offset);
                return;
            case FormIdLayout::Array:
                for (std::size_t at = field.offset; Fits(at); at += field.stride) At(at);
                return;
            case FormIdLayout::Condition:
                Condition();
                return;
            case FormIdLayout::PackageLocation:
                if (Fits(0) && LocationNamesObject(U32(0))) At(kFormIdSize);
                return;
            case FormIdLayout::PackageTarget:
                if (Fits(0) && TargetNamesObject(U32(0))) At(kFormIdSize);
                return;
        }
    }

private:
    bool Fits(std::size_t at) const { return at <= subrecord_.data.size() && subrecord_.data.size() - at >= kFormIdSize; }
    std::uint32_t U32(std::size_t at) const { return MakeUInt32LE(subrecord_.data.data() + at); }

    void At(std::size_t at) const {
        // docs/behaviour.md "FormIDs the record schema leaves out": 0 is none.
        if (Fits(at) && U32(at) != 0) visit_(subrecord_.tag, dataStart_ + at);
    }

    void Condition() const {
        if (subrecord_.data.empty()) return;
        if (subrecord_.data[ConditionTypeOffset] & ConditionUsesGlobalFlag) At(ConditionValueOffset);
        if (!Fits(ConditionFunctionOffset)) return;
        const ConditionParameters parameters = ConditionFormIdParameters(U32(ConditionFunctionOffset));
        if (parameters.firstIsFormId) At(ConditionFirstParameterOffset);
        if (parameters.secondIsFormId) At(ConditionSecondParameterOffset);
    }

    std::size_t dataStart_;  // where the subrecord's data starts within the record data
    const Subrecord& subrecord_;
    const std::function<void(Tag, std::size_t)>& visit_;
};

}  // namespace

void ForEachFormId(Tag recordType, std::span<const std::uint8_t> data,
                   const std::function<void(Tag subrecordTag, std::size_t offset)>& visit) {
    const auto& byType = FieldsByRecordType();
    const auto found = byType.find(recordType);
    if (found == byType.end() || found->second.empty()) return;
    // What the walk needs behind one reference, which the walk holds without an allocation for
    // each record.
    const struct {
        const std::vector<FormIdField>& fields;
        std::span<const std::uint8_t> data;
        const std::function<void(Tag, std::size_t)>& visit;
    } walk{found->second, data, visit};
    ForEachSubrecord(data, [&walk](const Subrecord& subrecord) {
        const auto [first, last] =
            std::equal_range(walk.fields.begin(), walk.fields.end(), subrecord.tag, FieldTagOrder{});
        const SubrecordFormIds formIds(walk.data, subrecord, walk.visit);
        for (auto field = first; field != last; ++field) formIds.Visit(*field);
    });
}

bool GroupLabelHoldsFormId(std::int32_t groupType) {
    return groupType == WorldChildrenGroupType || (groupType >= CellChildrenGroupType && groupType <= LastGroupType);
}
