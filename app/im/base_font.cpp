#include "app/im/base_font.hpp"

#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/appearance/loaded_skin.hpp"

#include <QFontDatabase>
#include <QHash>
#include <QTextCursor>

#include <algorithm>
#include <iterator>
#include <utility>
namespace velmorin::StyledText {
namespace {

// The family the style names where it is installed, else the free face drawn for the same job.
// QFont would substitute silently, so the database is asked.
// Asked once per family: the database's answer costs a font-configuration lookup.
QString installedOr(const QString& named, const QString& stand_in) {
    static QHash<QString, bool> installed;
    const auto found = installed.find(named);
    const bool has =
        found != installed.end() ? *found : *installed.insert(named, QFontDatabase::hasFamily(named));
    return has ? named : stand_in;
}

// Everything of a run but its text.
bool looksAlike(const Run& a, const Run& b) {
    return a.font == b.font && a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike && a.color == b.color &&
           a.highlight == b.highlight && a.link == b.link;
}

QFont sized(QFont font, double size) {
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

} // namespace

QFont baseFont(const std::optional<std::string>& word, double size, LogScale scale) {
    const std::string key = word.value_or("");
    if (key == "serif") {
        QFont font(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
        return sized(font, size);
    }
    if (key == "comic") {
        return sized(QFont(installedOr(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"))), size);
    }
    if (key == "mono") {
        return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
    }
    if (key == "script") {
        return sized(QFont(installedOr(QStringLiteral("Bradley Hand"), QStringLiteral("Dancing Script"))),
                     1.1 * size);
    }
    if (logFont) {
        const double logSize = scale == LogScale::applied ? size * logFontScale : size;
        // A skin names its log font by PostScript name; the fonts it registered know the family and style.
        if (auto skinFont = LoadedSkin::registeredFont(*logFont, logSize)) {
            return *skinFont;
        }
        return sized(QFont(qs(*logFont)), logSize);
    }
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
}

QTextCharFormat charFormat(const Run& run) {
    return charFormat(run, baseFont(run.font, run.pointSize, LogScale::applied));
}

QTextCharFormat charFormat(const Run& run, QFont font) {
    font.setBold(run.bold);
    font.setItalic(run.italic);
    font.setUnderline(run.underline);
    font.setStrikeOut(run.strike);
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    if (run.color) {
        format.setForeground(QColor(qs(*run.color)));
    }
    if (run.highlight) {
        format.setBackground(QColor(qs(*run.highlight)));
    }
    if (run.link) {
        format.setAnchor(true);
        format.setAnchorHref(qs(*run.link));
    }
    return format;
}

void insertRuns(QTextCursor& cursor, const std::vector<Run>& runs, const QTextCharFormat& base) {
    // One edit: the document's layout hears of the runs once, when all are in.
    cursor.beginEditBlock();
    // Runs of one typeface and size share its font: the system's font is looked up once, not per run.
    std::optional<std::pair<std::optional<std::string>, double>> fontOf;
    QFont font;
    for (auto run = runs.begin(); run != runs.end();) {
        if (!fontOf || fontOf->first != run->font || fontOf->second != run->pointSize) {
            fontOf.emplace(run->font, run->pointSize);
            font = baseFont(run->font, run->pointSize, LogScale::applied);
        }
        // Neighbours that look alike go in as one text, with one format.
        std::string text = run->text;
        auto next = std::next(run);
        for (; next != runs.end() && looksAlike(*run, *next); ++next) {
            text += next->text;
        }
        QTextCharFormat format = base;
        format.merge(charFormat(*run, font));
        ExactCopy::insert(cursor, qs(text), format);
        run = next;
    }
    cursor.endEditBlock();
}

} // namespace velmorin::StyledText
