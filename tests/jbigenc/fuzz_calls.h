// Fuzz target over call sequences of JbigEncodeLine32.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the calls an input describes; aborts when an answer breaks the entry's
// contract or a completed image does not decode back with jbigkit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Images coded to the end and checked against jbigkit's decoder so far.
extern std::size_t g_fuzzImagesVerified;
