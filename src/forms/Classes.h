// The component model every form and control is built on: objects, owned components,
// the library's exception type, and the small value types the controls share.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using Word = std::uint16_t;

class TObject {
public:
    virtual ~TObject() = default;
};

// The library's exception class: what TApplication::ShowException shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A component is owned by its Owner, which deletes it (after its later siblings) when it dies.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

enum class TColor { clBtnFace, clMenuBar, clWindow, clWindowText };

enum class TFontStyle { Regular, Bold };

enum class TScrollStyle { ssNone, ssBoth };  // a memo's scroll bars

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = 11;  // pixels
    TFontStyle Style = TFontStyle::Regular;
    TColor Color = TColor::clWindowText;
};

enum class TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;  // a set of TShiftStateFlag bits

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum class TDragMode { dmManual, dmAutomatic };
enum class TFormBorderStyle { bsDialog, bsSizeable };

constexpr Word VK_INSERT = 45;
constexpr Word VK_DELETE = 46;
