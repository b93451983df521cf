/*
 * Keeps the loadable group labels in rows by first letter and finds a label by comparing it with
 * the entries of its own row only.
 */
#include "format/GroupTypeTable.h"

// The empty rows hold their letters' places: without J's, "KEYM" would sit in row 9 while a lookup
// for 'K' searches row 10.
const std::array<std::vector<Tag>, GroupTypeTableLastLetter - GroupTypeTableFirstLetter + 1> GroupTypeTable = {{
    /* A */ {"ACTI", "AMMO", "APPA", "ARMO", "ALCH", "ACHR", "ACRE", "ANIO"},
    /* B */ {"BOOK", "BSGN"},
    /* C */ {"CLAS", "CLOT", "CONT", "CELL", "CLMT", "CSTY", "CREA"},
    /* D */ {"DOOR", "DIAL"},
    /* E */ {"EYES", "ENCH", "EFSH"},
    /* F */ {"FACT", "FLOR", "FURN"},
    /* G */ {"GLOB", "GMST", "GRAS"},
    /* H */ {"HAIR"},
    /* I */ {"INGR", "INFO", "IDLE"},
    /* J */ {},
    /* K */ {"KEYM"},
    /* L */ {"LTEX", "LIGH", "LVLC", "LVLI", "LAND", "LSCR", "LVSP"},
    /* M */ {"MGEF", "MISC"},
    /* N */ {"NPC_"},
    /* O */ {},
    /* P */ {"PGPD", "PACK"},
    /* Q */ {"QUST"},
    /* R */ {"REGN", "REFR", "ROAD", "RACE"},
    /* S */ {"SOUN", "SKIL", "SCPT", "SPEL", "STAT", "SLGM", "SBSP", "SGST", "SNDG"},
    /* T */ {"TREE", "TLOD", "TOFT"},
    /* U */ {},
    /* V */ {},
    /* W */ {"WEAP", "WTHR", "WRLD", "WATR"},
}};

std::optional<Tag> FindGroupType(Tag label) {
    // The low byte is the label's first character; as a signed char, 0x80 and above turn negative
    // and fail the range check that keeps the row index within 0 to 22.
    const auto first = static_cast<signed char>(label.Value() & 0xFF);
    if (first < GroupTypeTableFirstLetter || first > GroupTypeTableLastLetter) return std::nullopt;
    for (const Tag listed : GroupTypeTable[static_cast<std::size_t>(first - GroupTypeTableFirstLetter)]) {
        if (listed == label) return listed;
    }
    return std::nullopt;
}
