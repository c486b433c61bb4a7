#pragma once
// Return or Enter in a field of a sheet runs the field's own action and goes no further, so the sheet's
// default button is not pressed as well.
#include <functional>

class QLineEdit;

namespace velmorin::ReturnKey {

// The action lives as long as the field.
void runs(QLineEdit& field, std::function<void()> action);

} // namespace velmorin::ReturnKey
