#pragma once
// AdminData's coding, equality and hashing, compiled once in admin_data_coding.cpp: its fields hold
// nearly every operator record, and a file that compiled them all took half a minute.
#include "protocol/records/admin/admin_data.hpp"
#include "protocol/records/coding/record_instances.hpp"

VELMORIN_RECORD_CODING(extern, velmorin::AdminData);
