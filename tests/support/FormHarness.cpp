#include "FormHarness.h"

FormHarness::FormHarness() { app.CreateForm(form); }

void FormHarness::Open(const std::string& path) {
    platform.Answer(path);
    form->BopenFileA->Click();
}

std::string TestData(const std::string& relative) { return std::string(TORVEX_TESTDATA_DIR) + "/" + relative; }
