#include "format/GroupTypeTable.h"

#include "format/Layout.h"
#include "format/LittleEndian.h"
#include "format/Tags.h"

const std::array<std::vector<std::string_view>, GroupTypeTableLastLetter - GroupTypeTableFirstLetter + 1>
    GroupTypeTable = {{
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

std::string_view FindGroupType(const char* label) {
    const auto first = static_cast<signed char>(label[0]);
    if (first < GroupTypeTableFirstLetter || first > GroupTypeTableLastLetter) return {};
    for (const std::string_view listed : GroupTypeTable[static_cast<std::size_t>(first - GroupTypeTableFirstLetter)]) {
        if (TagEquals(label, listed.data())) return listed;
    }
    return {};
}
