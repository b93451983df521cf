#include "messages/ErrorText.h"

#include <system_error>

std::string ErrorText(const FileError& error) {
    switch (error.fault) {
        case FileFault::System:
            return std::generic_category().message(error.number);
        case FileFault::WindowsSystem:
            return std::system_category().message(error.number);
        case FileFault::NotARegularFile:
            return "not a regular file";
        case FileFault::ChangedWhileRead:
            return "changed on disk while it was read";
    }
    return {};
}

std::string ErrorText(const PathError& error) { return error.path + ": " + ErrorText(error.error); }
