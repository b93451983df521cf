#include "qt/HandlerCall.h"

#include "forms/Forms.h"

void CallHandler(const std::function<void()>& handler) {
    if (Application != nullptr) Application->HandleEvent(handler);
}
