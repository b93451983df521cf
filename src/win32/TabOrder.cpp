/*
 * Flattens the control tree into the round the Tab key takes, then steps through that list.
 * NextTabStop works on the list alone, so a sequence taken before a control was hidden or disabled
 * still holds it.
 */
#include "win32/TabOrder.h"

#include <algorithm>

namespace {
void Collect(const TWinControl& parent, std::vector<TControl*>& sequence) {
    std::vector<TControl*> children;
    for (int i = 0; i < parent.ControlCount(); ++i) children.push_back(parent.Controls(i));
    // Stable, so that controls with an equal TabOrder keep the order of Controls(i).
    std::stable_sort(children.begin(), children.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder < b->TabOrder; });
    for (TControl* child : children) {
        // A hidden or disabled panel takes all it holds out of the sequence, as the walk does not
        // go down into it.
        if (!child->Enabled() || !child->Visible()) continue;
        // Panels and group boxes hold controls and never take the keyboard themselves.
        if (dynamic_cast<TPanel*>(child) != nullptr || dynamic_cast<TGroupBox*>(child) != nullptr) {
            Collect(*static_cast<TWinControl*>(child), sequence);
        } else if (child->TabStop) {
            sequence.push_back(child);
        }
    }
}
}  // namespace

std::vector<TControl*> TabSequence(const TWinControl& form) {
    std::vector<TControl*> sequence;
    Collect(form, sequence);
    return sequence;
}

TControl* NextTabStop(const std::vector<TControl*>& sequence, const TControl* current, bool backwards) {
    if (sequence.empty()) return nullptr;
    const auto at = std::find(sequence.begin(), sequence.end(), current);
    if (at == sequence.end()) return backwards ? sequence.back() : sequence.front();
    const auto index = static_cast<std::size_t>(at - sequence.begin());
    const std::size_t count = sequence.size();
    // Adding count first keeps the unsigned index from wrapping below zero: with 3 controls,
    // backwards from 0 gives (0 + 3 - 1) % 3 = 2.
    return sequence[backwards ? (index + count - 1) % count : (index + 1) % count];
}
