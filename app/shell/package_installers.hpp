#pragma once
// Installing a sound pack or a skin the desktop opened, and telling the member how it went. The skin
// installer comes with the Appearance pane; until then a skin file is noted and left alone.
class QUrl;
class QWidget;

namespace velmorin {

void installSoundPackAndSay(const QUrl& file, QWidget* window);
void installSkinAndSay(const QUrl& file, QWidget* window);

} // namespace velmorin
