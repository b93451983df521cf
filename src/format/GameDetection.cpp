/*
 * Tests the opening tag, then where HEDR stands, since TES4 opens two of the formats; with HEDR at
 * neither place the answer is NotPlugin.
 */
#include "format/GameDetection.h"

#include "format/Layout.h"
#include "format/Tag.h"

FileGame DetectGame(ByteSpan bytes) {
    if (TagAt(bytes, 0, Tag("TES3"))) return FileGame::Morrowind;
    if (!TagAt(bytes, 0, Tag("TES4"))) return FileGame::NotPlugin;
    if (TagAt(bytes, RecordHeaderSize, Tag("HEDR"))) return FileGame::Oblivion;
    if (TagAt(bytes, RecordHeaderSize + 4, Tag("HEDR"))) return FileGame::LaterGame;
    return FileGame::NotPlugin;
}
