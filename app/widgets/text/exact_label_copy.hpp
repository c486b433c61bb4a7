#pragma once
// A selectable label copies its text exactly — with the keyboard, its context menu and the mouse's
// selection — however it was made: Qt's own label copies through the document's plain-text export
// (exact_copy.hpp says what that changes). One filter on the application does it for every label.
class QApplication;

namespace velmorin::ExactLabelCopy {

// Once, as the application starts.
void install(QApplication& application);

} // namespace velmorin::ExactLabelCopy
