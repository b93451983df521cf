#include "app/Startup.h"

#include "app/About.h"
#include "app/Unit1.h"
#include "app/Unit3.h"
#include "platform/LargePageMemory.h"

void CreateTorvexForms(TApplication& app) {
    app.Initialize();
    app.CreateForm(Form1);
    app.CreateForm(Form3);
    app.CreateForm(Form4);
}

int TorvexMain(TPlatform& platform) {
    UseLargePagesForSmallObjects();
    TApplication app(platform);
    try {
        CreateTorvexForms(app);
        app.Run();
    } catch (const Exception& error) {
        app.ShowException(error);
    } catch (...) {
        // Anything that is not the library's exception has no message the error box may show.
        app.ShowException(Exception(""));
    }
    // The forms die with the application below; no pointer to them outlives it.
    Form1 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    return 0;
}
