#pragma once
// The menu bar written out as text, one line per menu: "Title: item | item | —", mnemonics removed.
#include <string>
#include <vector>

class QMenuBar;
class QString;

namespace velmorin {

struct MenuLines {
    static std::vector<std::string> of(const QMenuBar& bar);
    // "&Quit" reads "Quit"; "&&" stays one "&".
    static QString withoutMnemonic(const QString& title);
};

} // namespace velmorin
