/*
 * Each method forwards to the application clipboard in its default mode. On X11 that is the
 * CLIPBOARD selection, not the mouse selection.
 */
#include "ui/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace scrivello {

QString TSystemClipboard::Text() {
    return QGuiApplication::clipboard()->text();
}

void TSystemClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

void TSystemClipboard::SetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

}  // namespace scrivello
