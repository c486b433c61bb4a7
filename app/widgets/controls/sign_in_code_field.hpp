#pragma once
// The entry of a sign-in code, shared by the sign-on form and the account sheets. It hands on exactly
// what was typed or pasted: the rules on a code (how many digits, trimming) belong to its callers.
#include <QLineEdit>

namespace velmorin {

class SignInCodeField : public QLineEdit {
    Q_OBJECT

public:
    // `label` names the field for assistive technology.
    explicit SignInCodeField(const QString& label, QWidget* parent = nullptr);
};

} // namespace velmorin
