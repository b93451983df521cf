#include "FormHarness.h"

namespace {
TForm1& CreatedMainForm(TApplication& app, TForm1*& form) {
    app.CreateForm(form);
    return *form;
}
}  // namespace

FormHarness::FormHarness() : driver(app, platform, CreatedMainForm(app, form)) {}

void FormHarness::Open(const std::string& path) { driver.Open(path); }

std::string TestData(const std::string& relative) { return std::string(TORVEX_TESTDATA_DIR) + "/" + relative; }

void CollectControls(const TWinControl& parent, std::vector<TControl*>& controls) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        controls.push_back(parent.Controls(i));
        if (auto* inner = dynamic_cast<TWinControl*>(parent.Controls(i))) CollectControls(*inner, controls);
    }
}
