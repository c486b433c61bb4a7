// AdminData's coding, equality and hashing (see admin_data_coding.hpp).
#include "protocol/records/admin/admin_data_coding.hpp"

VELMORIN_RECORD_CODING(, velmorin::AdminData);
