// Fuzzes the Serial Command File reader: any bytes must read without a crash, and what
// a read gives back must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "window/CommandFile.h"

using namespace vantorel::window;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const CommandFileParse first = ParseCommandFile(bytes);
    if (first.error == 0 && !first.versionMismatch) {
        const CommandFileParse again = ParseCommandFile(WriteCommandFile(first.values));
        if (again.error != 0 || again.versionMismatch || !(again.values == first.values)) std::abort();
    }

    // Field by field, with every conversion.
    CommandFileReader reader{std::string(bytes)};
    CommandFileField field;
    for (int i = 0; i < 64 && reader.Next(field); ++i) {
        std::uint8_t b = 0;
        std::int32_t n = 0;
        bool flag = false;
        (void)MatchesVersion(field);
        (void)FieldToByte(field, b);
        (void)FieldToInterval(field, n);
        (void)FieldToBoolean(field, flag);
        (void)FieldToText(field);
    }

    // Latin-1 bytes survive the trip through UTF-8.
    if (Latin1FromUtf8(Utf8FromLatin1(bytes)) != bytes) std::abort();
    (void)Latin1FromUtf8(bytes);

    double value = 0;
    bool tooLarge = false;
    (void)ParseDecimalNumber(bytes, value, tooLarge);
    return 0;
}
