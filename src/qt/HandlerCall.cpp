#include "qt/HandlerCall.h"

#include "forms/Forms.h"

void CallHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        if (Application != nullptr) Application->ShowException(error);
    } catch (...) {
        if (Application != nullptr) Application->ShowException(Exception(""));
    }
}
