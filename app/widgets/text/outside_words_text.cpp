// The one place a window's outside words become a QString: each call here shows them in their shape,
// or gives them as sent for a copy. This file alone of the application is built without
// VELMORIN_WINDOWS, so it alone reads their bytes (app/CMakeLists.txt).
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin::OutsideText {

QString sent(const OutsideWords& text) {
    return qs(utf8Of(text));
}

const std::string& bytes(const OutsideWords& text) {
    return utf8Of(text);
}
std::optional<std::string> bytes(const std::optional<OutsideWords>& text) {
    return utf8Of(text);
}
std::string bytesOr(const std::optional<OutsideWords>& text, std::string_view otherwise) {
    return utf8Or(text, otherwise);
}

QString line(const OutsideWords& text) {
    return line(sent(text));
}
QString paragraph(const OutsideWords& text) {
    return paragraph(sent(text));
}
std::string shownLine(const OutsideWords& text) {
    return line(text).toStdString();
}
QString cutLine(const OutsideWords& text, Bounds bounds) {
    return cutLine(sent(text), bounds);
}
std::string shownCutLine(const OutsideWords& text, Bounds bounds) {
    return cutLine(text, bounds).toStdString();
}

} // namespace velmorin::OutsideText

namespace velmorin::PlainText {

QString title(const OutsideWords& text) {
    return title(OutsideText::sent(text));
}
QString command(const OutsideWords& text) {
    return command(OutsideText::sent(text));
}

} // namespace velmorin::PlainText
