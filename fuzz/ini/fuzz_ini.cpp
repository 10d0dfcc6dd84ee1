// Parses arbitrary bytes as an INI file, reads keys, writes one side of the
// crop memory into an in-memory copy and checks that nothing else changed.
#include "platform/ini/IniDocument.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

using tess::ini::IniDocument;

namespace {

constexpr std::array<const char16_t *, 4> kSections{u"Loc", u"pan", u"eShram", u"Gr\u00f6\u00dfe"};
// The first eight keys form two sides of four each, starting at index 0 and index 4. The last two
// keys are never written; they are only checked to be unchanged.
constexpr std::array<const char16_t *, 10> kKeys{u"FLeft", u"FTop", u"FWidth", u"FHeight", u"BLeft",
                                                 u"BTop", u"BWidth", u"BHeight", u"x", u"\u00e9"};
constexpr std::size_t kKeysPerSide = 4;

// A trap fires in every build type, and the fuzzer reports it as a crash together with its input.
void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument document(input);
    // Parsing and then serialising without any change must give back the input byte for byte.
    check(document.toBytes() == input);

    // A name taken from the input exercises the decoding of names of every kind.
    const qsizetype cut = size > 0 ? qsizetype(data[0] % 16) : 0;
    // cut is 0 to 15 and is limited to the input length. For example, a first byte of 35 gives a
    // name made of the first 3 bytes.
    const QString looseName = QString::fromUtf8(input.first(qMin(cut, input.size())));
    (void)document.readInteger(looseName, looseName, 0);

    // Every section and key pair is recorded before the write, with a key that is absent stored as
    // nullopt.
    std::array<std::array<std::optional<QByteArray>, kKeys.size()>, kSections.size()> before;
    for (std::size_t s = 0; s < kSections.size(); ++s)
        for (std::size_t k = 0; k < kKeys.size(); ++k)
            before[s][k] = document.value(kSections[s], kKeys[k]);

    std::int32_t value = 0;
    // The value comes from up to the first four bytes of the input; with fewer bytes, the
    // remaining bytes stay zero.
    std::memcpy(&value, data, qMin<std::size_t>(size, sizeof value));
    // The addition is done in unsigned arithmetic, so a value near the int limit wraps around
    // instead of overflowing as a signed int.
    const auto valueFor = [value](std::size_t k) { return int(std::uint32_t(value) + std::uint32_t(k)); };
    const std::size_t section = size % kSections.size();
    // For size 9, the section is 9 % 4 = 1 ("pan") and 9 / 4 = 2 is even, so FLeft to FHeight are
    // written. For size 13, 13 / 4 = 3 is odd, so BLeft to BHeight are written.
    const std::size_t firstKey = (size / kSections.size()) % 2 == 0 ? 0 : kKeysPerSide;
    for (std::size_t k = firstKey; k < firstKey + kKeysPerSide; ++k)
        document.setInteger(kSections[section], kKeys[k], valueFor(k));

    const QByteArray written = document.toBytes();
    const IniDocument reread(written);
    check(reread.toBytes() == written);
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            // The written keys must read back their new values. Every other key must match its
            // earlier state exactly, including being absent.
            const bool isWritten = s == section && k >= firstKey && k < firstKey + kKeysPerSide;
            if (isWritten)
                check(reread.readInteger(kSections[s], kKeys[k], 0) == valueFor(k));
            else
                check(reread.value(kSections[s], kKeys[k]) == before[s][k]);
        }
    }
    return 0;
}
