#include "forms/Dialogs.h"

#include "forms/Forms.h"

bool TCommonDialog::Execute() {
    if (Application == nullptr) return false;
    Files.clear();
    return Application->Platform().ExecuteDialog(*this);
}

std::vector<TFilterEntry> ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<TFilterEntry> entries;
    if (parts.size() == 1) {
        if (!parts[0].empty()) entries.push_back({"", parts[0]});
        return entries;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
    return entries;
}
