#include "WindowHarness.h"

#include <QTest>

WindowHarness::WindowHarness() : window(std::make_unique<FormWindow>(*forms.form)), form(*forms.form) {
    form.Show();
    (void)QTest::qWaitForWindowExposed(window->Window());
}

WindowHarness::~WindowHarness() { window.reset(); }
