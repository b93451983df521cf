#include "qt/DisplayText.h"

#include "platform/Windows1252.h"

QString DisplayText(const std::string& bytes) { return QString::fromStdString(ProgramTextToUtf8(bytes)); }

std::string FormText(const QString& text) { return text.toStdString(); }
