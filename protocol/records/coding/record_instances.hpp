#pragma once
// A large record's coding, equality and hashing instantiated once, in a file of its own, instead of in
// every file that decodes, compares or hashes it:
//
//     VELMORIN_RECORD_CODING(extern, AdminData);   // in admin_data_coding.hpp, for the files that use it
//     VELMORIN_RECORD_CODING(, AdminData);         // in admin_data_coding.cpp, once
//
// Worth it only for a record whose fields hold many records in turn: its whole tree is compiled with it.
#include "protocol/records/coding/json_coding.hpp"

#define VELMORIN_RECORD_CODING(prefix, R)                                                                    \
    prefix template struct velmorin::coding::ValueTraits<R>;                                                 \
    prefix template nlohmann::json velmorin::coding::JsonCoder<R>::encode(const R&);                         \
    prefix template R velmorin::coding::JsonCoder<R>::decode<velmorin::coding::BuiltJson>(                   \
        velmorin::coding::BuiltJson);                                                                        \
    prefix template R velmorin::coding::JsonCoder<R>::decode<velmorin::coding::ParsedJson>(                  \
        velmorin::coding::ParsedJson)
