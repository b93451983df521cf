// Calls into the form's event handlers from Qt's event loop. As in the form library, an exception
// that escapes a handler is shown in the application's error box and the loop goes on: it must
// never unwind through Qt's event dispatch.
#pragma once

#include <functional>

void CallHandler(const std::function<void()>& handler);
