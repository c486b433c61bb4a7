/*
 * Turns an optional verdict into a mark, keeping three cases apart: a line without a verdict gets
 * no mark, so it isn't mistaken for a failed check.
 */
#include "app/admin/evidence_marks_rules.hpp"

namespace velmorin::EvidenceMarks {

std::optional<Mark> mark(std::optional<bool> verified) {
    if (!verified) {
        return std::nullopt;
    }
    if (*verified) {
        return Mark{"Verified", "checkmark.seal.fill",
                    "An encrypted IM: the server checked this is what was sent", true};
    }
    return Mark{"Not verified", "exclamationmark.triangle",
                "Its proof didn't check out: this may not be what was sent", false};
}

} // namespace velmorin::EvidenceMarks
