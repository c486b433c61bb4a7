#pragma once
// Installing a sound pack or a skin the desktop opened, and telling the member how it went. The
// installers come with the Sounds and Appearance panes; until then the file is noted and left alone.
class QUrl;
class QWidget;

namespace velmorin {

void installSoundPackAndSay(const QUrl& file, QWidget* window);
void installSkinAndSay(const QUrl& file, QWidget* window);

} // namespace velmorin
