#include "app/Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form3";
    SetCaption("Form3");
    BorderStyle = TFormBorderStyle::bsSizeable;
    SetBounds(392, 206, 1142, 656);  // outer size
    Color = TColor::clBtnFace;
}
