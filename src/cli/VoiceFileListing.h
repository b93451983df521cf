// The command line's lines for the voice files a game-ready merge put in place: the counts, and
// each file left because another one is there.
#pragma once

#include "assets/VoiceFiles.h"

#include <string>
#include <vector>

// Text: VoiceResultLines with control characters escaped. JSON: {"voiceFiles": {"copied": C,
// "same": S, "differs": D}}, then {"voiceFileLeft": {"from": FROM, "to": TO}} for each file left.
std::vector<std::string> ListVoiceFiles(const VoiceResult& result, bool json);
