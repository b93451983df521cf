// The name of a dialogue response's voice or lip file, as the game looks for it:
// QUEST_TOPIC_FORMID_N.mp3 (or .lip), FORMID the INFO record's in 8 hexadecimal digits with the mod
// index 00 and N the response's number. Only the end is read (the editor IDs before it may hold
// '_' themselves), so the quest and topic need not be known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VoiceFileName {
    std::string prefix;       // QUEST_TOPIC, as found
    std::uint32_t formId = 0;
    std::string tail;         // "_N.mp3" or "_N.lip", as found
};

// nullopt for a name that does not end in "_" 8 hexadecimal digits "_" digits ".mp3" or ".lip"
// (any case) after a prefix of at least one byte.
std::optional<VoiceFileName> ParseVoiceFileName(std::string_view name);

// The name with formId in the place of the one it had, in upper-case digits.
std::string RenamedVoiceFile(const VoiceFileName& name, std::uint32_t formId);
