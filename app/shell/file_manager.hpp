#pragma once
// Showing a file or folder in the desktop's file manager.
#include <QString>

class QDBusConnection;

namespace velmorin {

// Shows the item selected when it exists (org.freedesktop.FileManager1, or its folder opened when no
// file manager answers); else opens its parent folder when that exists; else does nothing.
void revealInFileManager(const QString& path);
void revealInFileManager(const QString& path, const QDBusConnection& bus);

} // namespace velmorin
