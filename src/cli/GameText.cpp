#include "cli/GameText.h"

std::string GameKey(FileGame game) {
    switch (game) {
        case FileGame::Oblivion:
            return "oblivion";
        case FileGame::LaterGame:
            return "later-game";
        case FileGame::Morrowind:
            return "morrowind";
        case FileGame::NotPlugin:
            break;
    }
    return "not-a-plugin";
}

std::string GameDescription(FileGame game) {
    switch (game) {
        case FileGame::Oblivion:
            return "Oblivion file (20-byte headers, HEDR at byte 20)";
        case FileGame::LaterGame:
            return "a later game's file, not Oblivion's (\"TES4\" with HEDR at byte 24, as Skyrim or Fallout 4 write)";
        case FileGame::Morrowind:
            return "a Morrowind file, not Oblivion's (\"TES3\")";
        case FileGame::NotPlugin:
            break;
    }
    return "not a plugin or master file (no \"TES4\" header record with HEDR)";
}
