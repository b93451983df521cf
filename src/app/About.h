// The About box, created at start-up and never shown.
#pragma once

#include "forms/Forms.h"

class TForm4 : public TForm {
public:
    explicit TForm4(TComponent* AOwner);

    TLabel* Label4;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label5;
    TLabel* Label3;
};

extern TForm4* Form4;
