/*
 * Turns the path into an absolute local-file URL and hands it to the desktop's opener.
 */
#include "ui/OpenDocument.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace scrivello {

bool OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

}  // namespace scrivello
