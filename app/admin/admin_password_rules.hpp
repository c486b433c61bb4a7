#pragma once
// What the password sheet says and allows: one sentence about the action it confirms, its confirm
// button's title, and the sheet's identity (a new identity is a new sheet).
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"

#include <string>
#include <string_view>

namespace velmorin::AdminPasswordRules {

// The member it acts on stands in it as an outside piece, so that a long or turned name keeps the words.
Sentence summary(const AdminAction& action);
std::string_view confirmTitle(const AdminAction& action);
// Kind, target and report: "ban-1001-0".
std::string sheetID(const AdminAction& action);
// The password goes as typed; only an empty field is held back.
inline bool canConfirm(std::string_view password) {
    return !password.empty();
}
// Why the confirm button is grey.
inline constexpr std::string_view noPasswordText = "Type your password.";

} // namespace velmorin::AdminPasswordRules
