// AdminData's samples, made once for every round trip (see admin_samples.hpp).
#include "protocol/tests/admin_samples.hpp"

template velmorin::AdminData velmorin::testing::SampleMaker::make<velmorin::AdminData>();
