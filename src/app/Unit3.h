// An empty, resizable form, created at start-up and never shown.
#pragma once

#include "forms/Forms.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* AOwner);
};

extern TForm3* Form3;
