// The command line's lines for the voice files a game-ready merge put in place: the counts, and
// each file left because another one is there.
#pragma once

#include "assets/VoiceFiles.h"

#include <string>
#include <vector>

// Text: "voice files: C copied, S already there, D left (other bytes are there)", then
// "voice file left: TO holds other bytes than FROM" for each. JSON: {"voiceFiles": {"copied": C,
// "same": S, "differs": D}}, then {"voiceFileLeft": {"from": FROM, "to": TO}} for each.
std::vector<std::string> ListVoiceFiles(const VoiceResult& result, bool json);
