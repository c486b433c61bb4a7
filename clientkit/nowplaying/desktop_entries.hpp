#pragma once
// The desktop's application entries (".desktop" files), read so that a running program can be named
// and sorted: its shown name, its categories and whether it is an application of its own.
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct DesktopEntry {
    // The file's path below its applications folder with "/" as "-" and without ".desktop".
    std::string id;
    std::string name;
    // The program the entry starts (TryExec, else the first word of Exec), as written.
    std::string program;
    std::vector<std::string> categories;
    // NoDisplay or Hidden: a helper that the desktop does not list.
    bool hidden = false;
};

class DesktopEntries {
public:
    // The applications folders of the XDG data folders, most important first.
    static QStringList standardFolders();
    explicit DesktopEntries(QStringList folders = standardFolders());

    // Reads the folders again when any of them changed since the last read.
    void refresh();
    // The entry that starts this program (its file, or the first word of its command line).
    const DesktopEntry* find(std::string_view executable, std::string_view argument0) const;

    // One entry from a file's text; nothing when it is no application entry. `locale` picks the
    // localised name ("de_CH" reads Name[de_CH], then Name[de], then Name).
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id, std::string_view locale);

private:
    QStringList folders_;
    std::vector<qint64> stamps_;
    std::vector<DesktopEntry> entries_;
};

} // namespace velmorin
