#include "merge/OutputName.h"

#include "app/StatusTexts.h"
#include "platform/SystemFile.h"

bool NamesAFile(const std::string& chosenName) {
    const std::filesystem::path name = PathFromUtf8(chosenName).filename();
    return !name.empty() && name != "." && name != "..";
}

std::string NamesNoFileMessage(const std::string& chosenName) {
    return MergeFailedText("\"" + chosenName + "\" names no file");
}
