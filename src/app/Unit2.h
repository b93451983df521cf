// An empty frame; the program never makes one, so Frame2 stays null.
#pragma once

#include "forms/Forms.h"

class TFrame2 : public TFrame {
public:
    explicit TFrame2(TComponent* AOwner);
};

extern TFrame2* Frame2;
