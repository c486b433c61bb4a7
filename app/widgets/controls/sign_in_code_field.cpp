#include "app/widgets/controls/sign_in_code_field.hpp"

#include "app/widgets/sizes/text_styles.hpp"

namespace velmorin {

SignInCodeField::SignInCodeField(const QString& label, QWidget* parent) : QLineEdit(parent) {
    setObjectName("signInCode");
    setAccessibleName(label);
    setPlaceholderText(QStringLiteral("123 456"));
    // Digits of one width, so a typed code lines up under the placeholder.
    setFont(TextStyles::monospaced(TextStyles::font(TextRole::body).pixelSize()));
    // A one-time code is nothing for the input method to learn or complete.
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
}

} // namespace velmorin
