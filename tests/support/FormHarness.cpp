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
