#pragma once
// AdminData's coding, equality and samples from files of their own (admin_data_coding.cpp,
// admin_samples.cpp): its fields hold nearly every operator record, and compiling that tree in each
// round trip of the operator cases doubled its cost.
#include "protocol/records/admin/admin_data_coding.hpp"
#include "protocol/tests/message_samples.hpp"

extern template velmorin::AdminData velmorin::testing::SampleMaker::make<velmorin::AdminData>();
