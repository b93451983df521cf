#include "forms/Forms.h"

TApplication* Application = nullptr;

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetVisible(false);  // a form is shown by Show or by the message loop, never by creation
}

TApplication::TApplication(TPlatform& platform) : TComponent(nullptr), platform_(platform) { Application = this; }

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    platform_.Run(*this);
}

void TApplication::ShowException(const std::exception& error) { platform_.ShowException(error.what()); }

void TApplication::HandleEvent(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception(""));
    }
}
