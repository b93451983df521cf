#include "qt/DisplayText.h"

#include "platform/Windows1252.h"

#include <QStringDecoder>

QString DisplayText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    return QString::fromStdString(Windows1252ToUtf8(bytes));
}

std::string FormText(const QString& text) { return text.toStdString(); }
