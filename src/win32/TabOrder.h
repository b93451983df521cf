// The Tab key's way through a form, as the form library takes it: the controls of each parent in
// their TabOrder, the controls of a panel or group box where it stands, and only the controls that
// are tab stops, enabled and visible (covered ones too: the form does not look at what lies on top).
#pragma once

#include "forms/Controls.h"

#include <vector>

std::vector<TControl*> TabSequence(const TWinControl& form);

// The control after current in the sequence (before it, backwards), round at the ends; the first
// (last) one when current is not in it; nullptr for an empty sequence.
TControl* NextTabStop(const std::vector<TControl*>& sequence, const TControl* current, bool backwards);
