#include "win32/FileDialog.h"

#include "win32/WideText.h"

namespace {
// Long paths fit; the dialog says so (and chooses nothing) when one does not.
constexpr std::size_t kPathCapacity = 32768;
}  // namespace

std::wstring FilterText(const std::string& filter) {
    std::wstring text;
    for (const TFilterEntry& entry : ParseFilter(filter)) {
        const std::wstring pattern = Widen(entry.Pattern);
        text += (entry.Description.empty() ? pattern : Widen(entry.Description)) + L'\0' + pattern + L'\0';
    }
    return text.empty() ? text : text + L'\0';
}

FileDialogRequest::FileDialogRequest(const TCommonDialog& dialog, HWND owner)
    : save_(dialog.IsSave()),
      filter_(FilterText(dialog.Filter)),
      defaultExt_(Widen(dialog.DefaultExt.rfind('.', 0) == 0 ? dialog.DefaultExt.substr(1) : dialog.DefaultExt)),
      initialDir_(Widen(dialog.InitialDir)),
      title_(Widen(dialog.Title)),
      file_(kPathCapacity, L'\0') {
    settings_.lStructSize = sizeof settings_;
    settings_.hwndOwner = owner;
    settings_.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    settings_.nFilterIndex = static_cast<DWORD>(dialog.FilterIndex > 0 ? dialog.FilterIndex : 1);
    settings_.lpstrFile = file_.data();
    settings_.nMaxFile = static_cast<DWORD>(file_.size());
    settings_.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    settings_.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    settings_.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
    // The library's defaults: hide the read-only box, let the dialog be resized.
    settings_.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    const auto* open = dynamic_cast<const TOpenDialog*>(&dialog);
    if (open != nullptr && open->MultiSelect) settings_.Flags |= OFN_ALLOWMULTISELECT;
}

bool FileDialogRequest::Run() { return (save_ ? GetSaveFileNameW(&settings_) : GetOpenFileNameW(&settings_)) != FALSE; }

// One file is its path; several are their folder and then each name, every one ended by a null
// character and the whole by one more.
std::vector<std::string> FileDialogRequest::ChosenPaths() const {
    std::vector<std::wstring> parts;
    for (const wchar_t* part = file_.data(); *part != L'\0' && part < file_.data() + file_.size();
         part += parts.back().size() + 1)
        parts.emplace_back(part);
    if (parts.size() <= 1) return {Narrow(parts.empty() ? std::wstring() : parts.front())};
    std::wstring folder = parts.front();
    if (folder.back() != L'\\') folder += L'\\';
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(Narrow(folder + parts[i]));
    return paths;
}

bool RunFileDialog(TCommonDialog& dialog, HWND owner) {
    FileDialogRequest request(dialog, owner);
    if (!request.Run()) return false;
    dialog.Files = request.ChosenPaths();
    return true;
}
