#include "qt/Appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace {
// Sans fonts close to the Windows dialog font in width, so that captions laid out for it fit.
const QStringList kSimilarSans{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                               QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                               QStringLiteral("Helvetica")};
}  // namespace

QFont FontOf(const TFont& font) {
    const QString wanted = QString::fromStdString(font.Name);
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families{wanted};
    for (const QString& similar : kSimilarSans) {
        if (QFontDatabase::hasFamily(similar)) families << similar;
    }
    families << result.family();
    result.setFamilies(families);
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(font.Height);
    result.setBold(font.Style == TFontStyle::Bold);
    return result;
}

QColor ColorOf(TColor color) {
    const QPalette palette = QApplication::palette();
    switch (color) {
    case TColor::clBtnFace: return palette.color(QPalette::Button);
    case TColor::clMenuBar: return palette.color(QPalette::Window);
    case TColor::clWindow: return palette.color(QPalette::Base);
    case TColor::clWindowText: return palette.color(QPalette::WindowText);
    }
    return palette.color(QPalette::Window);
}

void ApplyBackground(QWidget& widget, TColor color) {
    QPalette palette = widget.palette();
    palette.setColor(widget.backgroundRole(), ColorOf(color));
    widget.setPalette(palette);
}
