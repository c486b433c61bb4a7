#pragma once
// The franking proof of one received end-to-end encrypted message, kept so that a reported line can
// prove what its sender sent. Every text is carried exactly as received.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>

namespace velmorin {

struct ReportProof {
    std::string id;
    int64_t at = 0;
    std::string payload;
    std::string key;
    std::string commitment;
    std::string stamp;

    static constexpr auto fields() {
        return Fields{
            field("id", &ReportProof::id),
            field("at", &ReportProof::at),
            field("payload", &ReportProof::payload),
            field("key", &ReportProof::key),
            field("commitment", &ReportProof::commitment),
            field("stamp", &ReportProof::stamp),
        };
    }
};

} // namespace velmorin
