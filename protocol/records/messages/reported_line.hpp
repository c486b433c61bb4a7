#pragma once
// One line of evidence attached to a report, with the franking proof of a line that arrived end-to-end
// encrypted and, in reports returned to operators, the server's verdict on it.
#include "protocol/records/media/report_proof.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct ReportedLine {
    OutsideWords from;
    OutsideWords text;
    std::optional<int64_t> at;
    std::optional<ReportProof> proof;
    // The client always leaves it absent.
    std::optional<bool> verified;

    // The server's limits on evidence; the client neither checks them before sending nor on decoding.
    static constexpr int64_t maximumLines = 50;
    static constexpr int64_t maximumText = 1000;

    static constexpr auto fields() {
        return Fields{field("from", &ReportedLine::from), field("text", &ReportedLine::text),
                      field("at", &ReportedLine::at), field("proof", &ReportedLine::proof),
                      field("verified", &ReportedLine::verified)};
    }
};

} // namespace velmorin
