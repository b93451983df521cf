// The main form on the scripted platform with its real window built and shown.
#pragma once

#include "support/FormHarness.h"
#include "qt/FormWindow.h"

#include <QWidget>

#include <memory>

struct WindowHarness {
    WindowHarness();
    ~WindowHarness();

    template <class W = QWidget>
    W* Find(const char* name) const {
        return window->Window()->findChild<W*>(QString::fromLatin1(name));
    }

    FormHarness forms;
    std::unique_ptr<FormWindow> window;  // declared after the form: it goes first
    TForm1& form;
};
