#include "cli/Commands.h"
#include "cli/FormDriver.h"
#include "cli/NodeListing.h"

int RunTree(const TreeOptions& options, std::ostream& out, std::ostream& err) {
    const CommandDriver owned = MakeCommandDriver();
    FormDriver& driver = *owned;
    const bool opened = driver.OpenAll(options.files);
    PrintReport(ListNodes(*driver.Form().TreeView1->Items(), options.json), driver.Status(),
                driver.Errors(), options.json, out, err);
    return opened ? kExitOk : kExitFailed;
}
