#include "format/GameDetection.h"

#include "format/Layout.h"
#include "format/Tags.h"

FileGame DetectGame(ByteSpan bytes) {
    if (TagAt(bytes, 0, TagTES3)) return FileGame::Morrowind;
    if (!TagAt(bytes, 0, TagTES4)) return FileGame::NotPlugin;
    if (TagAt(bytes, RecordHeaderSize, TagHEDR)) return FileGame::Oblivion;
    if (TagAt(bytes, RecordHeaderSize + 4, TagHEDR)) return FileGame::LaterGame;
    return FileGame::NotPlugin;
}
