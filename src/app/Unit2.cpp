#include "app/Unit2.h"

TFrame2* Frame2 = nullptr;

TFrame2::TFrame2(TComponent* AOwner) : TFrame(AOwner) {
    Name = "Frame2";
    SetBounds(0, 0, 320, 240);
    TabOrder = 0;
}
