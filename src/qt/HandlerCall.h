// Calls into the form's event handlers from Qt's event loop, through the running application: an
// exception that escapes a handler is shown in its error box and must never unwind through Qt's
// event dispatch. Without an application there is no program to deliver events to.
#pragma once

#include <functional>

void CallHandler(const std::function<void()>& handler);
