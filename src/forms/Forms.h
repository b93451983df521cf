// Forms, frames, the application object and the platform that runs them.
#pragma once

#include "forms/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCommonDialog;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);

    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    // The client area; for a form given by its outer size, ClientWidth/ClientHeight stay 0 and
    // Width/Height hold the outer size.
    int ClientWidth = 0;
    int ClientHeight = 0;

    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
};

class TFrame : public TWinControl {
public:
    explicit TFrame(TComponent* AOwner) : TWinControl(AOwner) {}
};

class TApplication;

// What the application needs of the machine it runs on: the message loop, the common dialogs and
// the error box. The window front end puts real widgets behind it; tests and the command line put
// a scripted one.
class TPlatform {
public:
    virtual ~TPlatform() = default;
    // Processes events until the main form is closed. TApplication::Run has shown the main form
    // already (showing it again does nothing); every other form stays as it is.
    virtual void Run(TApplication& app) = 0;
    // Runs an open or save dialog; on true dialog.Files holds the chosen path (the chosen paths
    // of an open dialog that takes several).
    virtual bool ExecuteDialog(TCommonDialog& dialog) = 0;
    // A form created while the message loop runs (one made on demand): the platform gives it a
    // window as Run gave the forms that were there.
    virtual void FormCreated(TForm&) {}
    // The library's standard error box.
    virtual void ShowException(const std::string& message) = 0;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TPlatform& platform);
    ~TApplication() override;

    void Initialize() {}
    // Creates a form owned by the application; the first form created is the main form.
    template <class T>
    void CreateForm(T*& reference) {
        reference = new T(this);
        forms_.push_back(reference);
        if (mainForm_ == nullptr) mainForm_ = reference;
        platform_.FormCreated(*reference);
    }
    // Shows the main form and hands the message loop to the platform.
    void Run();
    // The error box with the exception's message text.
    void ShowException(const std::exception& error);
    // Runs an event handler as the message loop does: an exception that escapes it is shown in the
    // error box (an exception of no standard type with an empty message) and the program goes on.
    void HandleEvent(const std::function<void()>& handler);

    TForm* MainForm() const { return mainForm_; }
    const std::vector<TForm*>& Forms() const { return forms_; }
    TPlatform& Platform() const { return platform_; }

private:
    TPlatform& platform_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> forms_;
};

// The application object of the running program (the latest one constructed); nullptr when none.
extern TApplication* Application;
