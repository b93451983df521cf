#include "app/About.h"

#include "app/ControlFactory.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {
    Name = "Form4";
    SetCaption("About");
    BorderStyle = TFormBorderStyle::bsDialog;
    ClientWidth = 394;
    ClientHeight = 190;
    SetBounds(416, 272, 394, 190);
    Color = TColor::clBtnFace;

    Label4 = PlaceControl<TLabel>(this, this, "Label4", {8, 8, 121, 37}, "About...");
    Label4->Font = OwnFont(32, TFontStyle::Bold);
    Label4->ParentFont = false;
    Label1 = PlaceControl<TLabel>(this, this, "Label1", {64, 56, 289, 13},
                                  "Torvex, the Oblivion plugin merger, by Zendrakos");
    Label2 = PlaceControl<TLabel>(this, this, "Label2", {88, 80, 227, 13}, "Free of charge, and without any warranty.");
    Label5 = PlaceControl<TLabel>(this, this, "Label5", {88, 112, 226, 29}, "torvex.example.org");
    Label5->Font = OwnFont(24, TFontStyle::Bold);
    Label5->ParentFont = false;
    Label3 = PlaceControl<TLabel>(this, this, "Label3", {120, 160, 154, 13}, "Thanks to Bethesda Softworks.");
}
