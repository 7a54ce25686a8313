/*
 * Registers a font from the folder beside the executable; Qt answers a negative id when it cannot
 * load the file.
 */
#include "app/ui/theme/bundled_font.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFontDatabase>

bool addBundledFont(const QString& fileName) {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fonts/") + fileName;
    if (QFontDatabase::addApplicationFont(path) >= 0) return true;
    qWarning().noquote() << "Cannot load the font" << path;
    return false;
}
