#pragma once
// Installing a sound pack or a skin the desktop opened, and telling the member how it went.
class QUrl;
class QWidget;

namespace velmorin {

void installSoundPackAndSay(const QUrl& file, QWidget* window);
void installSkinAndSay(const QUrl& file, QWidget* window);

} // namespace velmorin
