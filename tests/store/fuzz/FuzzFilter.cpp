// libFuzzer target for the filter compiler and the filter program: each input is a filter
// text (see FilterFuzzInput.h). Run it with tools/fuzz-filter.
#include <cstdint>
#include <string_view>

#include "store/fuzz/FilterFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scrivello::test::RunFilterInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
