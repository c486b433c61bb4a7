#pragma once
// How wide a text field must be to show a text whole, its frame and margins included: a field kept at
// least this wide never cuts its placeholder.
#include <QString>

class QLineEdit;

namespace velmorin {

int fieldWidthShowing(const QLineEdit& field, const QString& text);

} // namespace velmorin
