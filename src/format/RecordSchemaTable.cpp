#include "format/RecordSchemaTable.h"

#include "format/Tag.h"

#include <initializer_list>

namespace {

FormIdField FormId(Tag subrecord, std::uint16_t offset = 0) { return {subrecord, FormIdLayout::Single, offset, 0}; }
FormIdField FormIds(Tag subrecord, std::uint16_t stride = 4, std::uint16_t offset = 0) {
    return {subrecord, FormIdLayout::Array, offset, stride};
}
FormIdField Laid(Tag subrecord, FormIdLayout layout) { return {subrecord, layout, 0, 0}; }

// Fields that several record types share.
const std::vector<FormIdField> kScript = {FormId("SCRI")};
const std::vector<FormIdField> kConditions = {Laid("CTDA", FormIdLayout::Condition),
                                              Laid("CTDT", FormIdLayout::Condition)};
// A compiled script kept in the record (a quest stage's, a dialogue response's): the references it
// makes, one SCRO each. (SCRV holds a local variable's index, no FormID.)
const std::vector<FormIdField> kScriptReferences = {FormId("SCRO")};
// Magic effects (EFID, EFIT hold a four-letter effect code, no FormID); a script effect's SCIT
// starts with its script.
const std::vector<FormIdField> kEffects = {FormId("SCIT")};
// A leveled list's entry LVLO: level (2), unused (2), the FormID, count (2), unused (2).
const std::vector<FormIdField> kLeveledEntries = {FormId("LVLO", 4)};
// Inventory entries CNTO: the item, then its count.
const std::vector<FormIdField> kInventory = {FormId("CNTO")};

std::vector<FormIdField> Join(std::initializer_list<std::vector<FormIdField>> parts) {
    std::vector<FormIdField> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

RecordSchemaEntry Entry(Tag type, std::string_view source, std::vector<FormIdField> fields) {
    return {type, source, std::move(fields)};
}

}  // namespace

// Sources: the pages "Oblivion Mod:Mod File Format/<type>" of UESP (uesp.net/wiki/Tes4Mod:...), and
// UESP's tables of the subrecords and their sizes in Oblivion.esm (ts.uesp.net cstest), where a
// page leaves a layout open.
const std::vector<RecordSchemaEntry>& RecordSchemaTable() {
    static const std::vector<RecordSchemaEntry> table = {
        Entry("ACHR", "UESP Mod File Format/ACHR: base NPC, parent, horse, merchant chest; XPCI as in REFR",
              {FormId("NAME"), FormId("XPCI"), FormId("XESP"), FormId("XHRS"), FormId("XMRC")}),
        Entry("ACRE", "UESP Mod File Format/ACRE: base creature, owner, global, enable parent",
              {FormId("NAME"), FormId("XOWN"), FormId("XGLB"), FormId("XESP")}),
        Entry("ACTI", "UESP Mod File Format/ACTI: script, looping sound", Join({kScript, {FormId("SNAM")}})),
        Entry("ALCH", "UESP Mod File Format/ALCH: script, script effects", Join({kScript, kEffects})),
        Entry("AMMO", "UESP Mod File Format/AMMO: enchantment", {FormId("ENAM")}),
        Entry("ANIO", "UESP Mod File Format/ANIO: DATA is the idle animation", {FormId("DATA")}),
        Entry("APPA", "UESP Mod File Format/APPA: script", kScript),
        Entry("ARMO", "UESP Mod File Format/ARMO: script, enchantment", Join({kScript, {FormId("ENAM")}})),
        Entry("BOOK", "UESP Mod File Format/BOOK: script, enchantment", Join({kScript, {FormId("ENAM")}})),
        Entry("BSGN", "UESP Mod File Format/BSGN: spells", {FormId("SPLO")}),
        Entry("CELL", "UESP Mod File Format/CELL: regions (array), climate, water, owner, global",
              {FormIds("XCLR"), FormId("XCCM"), FormId("XCWT"), FormId("XOWN"), FormId("XGLB")}),
        Entry("CLAS", "UESP Mod File Format/CLAS: attributes and skills as actor values, no FormIDs", {}),
        Entry("CLMT", "UESP Mod File Format/CLMT: WLST weathers, 8 bytes each (weather, chance)",
              {FormIds("WLST", 8)}),
        Entry("CLOT", "UESP Mod File Format/CLOT: script, enchantment", Join({kScript, {FormId("ENAM")}})),
        Entry("CONT", "UESP Mod File Format/CONT: script, items, open and close sounds",
              Join({kScript, kInventory, {FormId("SNAM"), FormId("QNAM")}})),
        Entry("CREA",
              "UESP Mod File Format/CREA: factions, death item, spells, script, items, packages, combat style, "
              "sounds (RNAM is the attack reach, no FormID)",
              Join({kScript, kInventory,
                    {FormId("SNAM"), FormId("INAM"), FormId("SPLO"), FormId("PKID"), FormId("ZNAM"),
                     FormId("CSCR"), FormId("CSDI")}})),
        Entry("CSTY", "UESP Mod File Format/CSTY: numbers only", {}),
        Entry("DIAL", "UESP Mod File Format/DIAL: quests the topic belongs to, quests removed",
              {FormId("QSTI"), FormId("QSTR")}),
        Entry("DOOR", "UESP Mod File Format/DOOR: script, open, close and loop sounds, random teleports",
              Join({kScript, {FormId("SNAM"), FormId("ANAM"), FormId("BNAM"), FormId("TNAM")}})),
        Entry("EFSH", "UESP Mod File Format/EFSH: textures and numbers only", {}),
        Entry("ENCH", "UESP Mod File Format/ENCH: script effects", kEffects),
        Entry("EYES", "UESP Mod File Format/EYES: no FormIDs", {}),
        Entry("FACT", "UESP Mod File Format/FACT: XNAM relations (faction, modifier)", {FormId("XNAM")}),
        Entry("FLOR", "UESP Mod File Format/FLOR: script, ingredient", Join({kScript, {FormId("PFIG")}})),
        Entry("FURN", "UESP Mod File Format/FURN: script", kScript),
        Entry("GLOB", "UESP Mod File Format/GLOB: no FormIDs", {}),
        Entry("GMST", "UESP Mod File Format/GMST: no FormIDs", {}),
        Entry("GRAS", "UESP Mod File Format/GRAS: no FormIDs", {}),
        Entry("HAIR", "UESP Mod File Format/HAIR: no FormIDs", {}),
        Entry("IDLE", "UESP Mod File Format/IDLE: conditions; DATA is the parent and the previous idle",
              Join({kConditions, {FormIds("DATA")}})),
        Entry("INFO",
              "UESP Mod File Format/INFO: quest, topic, previous response, add topics, choices, links from, "
              "conditions, result script references",
              Join({kConditions, kScriptReferences,
                    {FormId("QSTI"), FormId("TPIC"), FormId("PNAM"), FormId("NAME"), FormId("TCLT"),
                     FormId("TCLF")}})),
        Entry("INGR", "UESP Mod File Format/INGR: script, script effects", Join({kScript, kEffects})),
        Entry("KEYM", "UESP Mod File Format/KEYM: script", kScript),
        Entry("LAND", "UESP Mod File Format/LAND: BTXT, ATXT start with a land texture; VTEX is an array of them",
              {FormId("BTXT"), FormId("ATXT"), FormIds("VTEX")}),
        Entry("LIGH", "UESP Mod File Format/LIGH: script, sound", Join({kScript, {FormId("SNAM")}})),
        Entry("LSCR", "UESP Mod File Format/LSCR: LNAM locations (cell or world, world, grid y and x)",
              {FormId("LNAM", 0), FormId("LNAM", 4)}),
        Entry("LTEX", "UESP Mod File Format/LTEX: grasses", {FormId("GNAM")}),
        Entry("LVLC", "UESP Mod File Format/LVLC: entries, script, creature template",
              Join({kLeveledEntries, kScript, {FormId("TNAM")}})),
        Entry("LVLI", "UESP Mod File Format/LVLI: entries", kLeveledEntries),
        Entry("LVSP", "UESP Mod File Format/LVSP: entries", kLeveledEntries),
        Entry("MGEF",
              "UESP Mod File Format/MGEF: DATA's associated item (summoned or bound; 0 otherwise), light, shader, "
              "enchant shader and four sounds; counter effects are effect codes",
              {FormId("DATA", 8), FormId("DATA", 24), FormId("DATA", 32), FormId("DATA", 36), FormId("DATA", 40),
               FormId("DATA", 44), FormId("DATA", 48), FormId("DATA", 52)}),
        Entry("MISC", "UESP Mod File Format/MISC: script", kScript),
        Entry("NPC_",
              "UESP Mod File Format/NPC_: factions, death item, race, spells, script, items, packages, class, "
              "hair, eyes, combat style",
              Join({kScript, kInventory,
                    {FormId("SNAM"), FormId("INAM"), FormId("RNAM"), FormId("SPLO"), FormId("PKID"), FormId("CNAM"),
                     FormId("HNAM"), FormId("ENAM"), FormId("ZNAM")}})),
        Entry("PACK",
              "UESP Mod File Format/PACK: location (types 0, 1, 4 name an object), target (types 0, 1), "
              "conditions",
              Join({kConditions,
                    {Laid("PLDT", FormIdLayout::PackageLocation), Laid("PTDT", FormIdLayout::PackageTarget)}})),
        Entry("PGRD", "UESP Mod File Format/PGRD: PGRL, a linked reference and its points", {FormId("PGRL")}),
        Entry("QUST",
              "UESP Mod File Format/QUST: script, conditions, targets (QSTA: reference, flags), stage result "
              "script references",
              Join({kScript, kConditions, kScriptReferences, {FormId("QSTA")}})),
        Entry("RACE",
              "UESP Mod File Format/RACE: relations (faction, modifier), spells, voices and default hair "
              "(male, female), hairs, eyes",
              {FormId("XNAM"), FormId("SPLO"), FormIds("VNAM"), FormIds("DNAM"), FormIds("HNAM"),
               FormIds("ENAM")}),
        Entry("REFR",
              "UESP Mod File Format/REFR: base, teleport door, lock key (XLOC +4), owner, global, enable parent, "
              "target, cell (XPCI), XRTM",
              {FormId("NAME"), FormId("XTEL"), FormId("XLOC", 4), FormId("XOWN"), FormId("XGLB"), FormId("XESP"),
               FormId("XTRG"), FormId("XPCI"), FormId("XRTM")}),
        Entry("REGN",
              "UESP Mod File Format/REGN: worldspace; objects (52 bytes), weathers (8), grasses (8), sounds (12)",
              {FormId("WNAM"), FormIds("RDOT", 52), FormIds("RDWT", 8), FormIds("RDGS", 8), FormIds("RDSD", 12)}),
        Entry("ROAD", "UESP Mod File Format/ROAD: points and connections only", {}),
        Entry("SBSP", "UESP Mod File Format/SBSP: sizes only", {}),
        Entry("SCPT", "UESP Mod File Format/SCPT: the references the compiled script makes", kScriptReferences),
        Entry("SGST", "UESP Mod File Format/SGST: script, script effects", Join({kScript, kEffects})),
        Entry("SKIL", "UESP Mod File Format/SKIL: no FormIDs", {}),
        Entry("SLGM", "UESP Mod File Format/SLGM: script", kScript),
        Entry("SNDG", "GetObjectType's list of form types: sound generators, no file layout documented", {}),
        Entry("SOUN", "UESP Mod File Format/SOUN: no FormIDs", {}),
        Entry("SPEL", "UESP Mod File Format/SPEL: script effects", kEffects),
        Entry("STAT", "UESP Mod File Format/STAT: no FormIDs", {}),
        Entry("TES4", "UESP Mod File Format/TES4: masters are named, not referred to by FormID", {}),
        Entry("TLOD", "GetObjectType's list of form types: tree LOD, no file layout documented", {}),
        Entry("TOFT", "GetObjectType's list of form types: a closing group of Oblivion.esm, no layout documented", {}),
        Entry("TREE", "UESP Mod File Format/TREE: seeds and numbers only", {}),
        Entry("WATR", "UESP Mod File Format/WATR: sound; GNAM the day, night and underwater variants",
              {FormId("SNAM"), FormIds("GNAM")}),
        Entry("WEAP", "UESP Mod File Format/WEAP: script, enchantment", Join({kScript, {FormId("ENAM")}})),
        Entry("WRLD", "UESP Mod File Format/WRLD: parent worldspace, climate, water",
              {FormId("WNAM"), FormId("CNAM"), FormId("NAM2")}),
        Entry("WTHR", "UESP Mod File Format/WTHR: SNAM sounds (sound, type)", {FormId("SNAM")}),
    };
    return table;
}
