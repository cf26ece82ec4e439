// What the log writes of client bytes, into a buffer of any size: against
// a model that escapes the whole text and cuts it at the last whole escape
// that fits; the buffer is exactly its size, so a byte past it is an error
// of AddressSanitizer's.
#include "fuzz_check.h"
#include "log_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t room = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string text = input.ConsumeRemainingBytesAsString();

    // The model: each byte's own form, then as many whole forms as fit
    // before the NUL.
    std::vector<std::string> forms;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) {
            static constexpr char HEX[] = "0123456789ABCDEF";
            forms.push_back({'\\', 'x', HEX[byte >> 4], HEX[byte & 0x0F]});
        } else {
            forms.emplace_back(1, c);
        }
    }
    std::string expected;
    for (const std::string& form : forms) {
        if (room == 0 || expected.size() + form.size() > room - 1)
            break;
        expected += form;
    }

    std::unique_ptr<char[]> out(new char[room]);
    const std::size_t used = EscapeForLog(text, out.get(), room);
    if (room == 0) {
        FUZZ_CHECK(used == 0);
        return 0;
    }
    FUZZ_CHECK(used < room);
    FUZZ_CHECK(out[used] == '\0');
    FUZZ_CHECK(std::string(out.get(), used) == expected);
    return 0;
}
