#pragma once
// Why a member reports another member, a room or a gallery share. allWords<ReportReason>() is the
// order the report form offers; the labels belong to the windows.
#include "protocol/records/coding/record.hpp"

namespace velmorin {

enum class ReportReason { spam, harassment, impersonation, inappropriate, other };

template <> struct WordSet<ReportReason> {
    static constexpr std::array words{
        std::pair{ReportReason::spam, std::string_view{"spam"}},
        std::pair{ReportReason::harassment, std::string_view{"harassment"}},
        std::pair{ReportReason::impersonation, std::string_view{"impersonation"}},
        std::pair{ReportReason::inappropriate, std::string_view{"inappropriate"}},
        std::pair{ReportReason::other, std::string_view{"other"}},
    };
};

} // namespace velmorin
