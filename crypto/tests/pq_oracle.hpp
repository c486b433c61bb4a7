#pragma once
// The independent implementations the crypto tests compare against: a node script over npm packages
// and a python script over python3-cryptography. The crypto.oracle.install test step installs the npm
// packages once from the committed lock file for every test that uses them (suites named ...Oracle).
// Anything missing (node, python, the packages) throws, so the tests fail loudly rather than pass
// without a comparison.
#include "crypto/bytes.hpp"

#include <string>
#include <vector>

namespace velmorin::crypto::testing {

// Hex as the oracle writes it, "-" standing for the empty string.
Bytes oracleHex(std::string_view text);
// Fixed, varied bytes for seeds and messages.
Bytes patternBytes(std::size_t count, uint8_t salt);
// A plain copy of any byte range (secret buffers included), for comparisons.
template <class Range> Bytes bytesOf(const Range& range) {
    return Bytes(std::begin(range), std::end(range));
}

// One request line: the operation's name, then its arguments in hex.
std::string request(std::string_view operation, std::initializer_list<ByteView> arguments);

// The answers to the requests, in order; each answer is its list of byte strings, or the single string
// "error ..." as bytes when the oracle refused the request.
std::vector<std::vector<Bytes>> askOracle(const std::vector<std::string>& requests);
// The same protocol spoken by the python script over python3-cryptography (e2e_oracle.py).
std::vector<std::vector<Bytes>> askPythonOracle(const std::vector<std::string>& requests);
// The same protocol spoken by any program that reads requests on standard input.
std::vector<std::vector<Bytes>> askProgram(const std::string& program,
                                           const std::vector<std::string>& requests);

bool isOracleError(const std::vector<Bytes>& answer);

} // namespace velmorin::crypto::testing
