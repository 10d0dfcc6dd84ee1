#include "platform/imaging/psd/PsdSections.h"

#include <algorithm>
#include <cmath>

namespace tess::imaging::psd {

namespace {

constexpr uint16_t kResolutionInfo = 0x03ED;

// ResolutionInfo: resolutions are always pixels per inch as 16.16 fixed point;
// the unit fields only say how Photoshop displays them (1 inches, 2 centimetres),
// which is why a "pixels per centimetre" file still stores inches here.
Resolution parseResolutionInfo(ByteReader block)
{
    Resolution r;
    r.x = block.u32() / 65536.0; // hRes, fixed 16.16, pixels per inch
    block.u16();                 // hResUnit: display unit of hRes
    block.u16();                 // widthUnit: display unit of the width
    r.y = block.u32() / 65536.0; // vRes, fixed 16.16, pixels per inch
    block.u16();                 // vResUnit
    block.u16();                 // heightUnit
    if (!(r.x > 0.0) || !(r.y > 0.0))
        return {};
    return r;
}

} // namespace

Resolution parseImageResources(ByteReader &file)
{
    const uint32_t length = file.u32();
    ByteReader section = file.sub(length, "image resources");
    Resolution resolution;
    while (section.remaining() > 0) {
        section.tag();                               // signature, "8BIM" (some writers use others)
        const uint16_t id = section.u16();           // resource id
        const uint8_t nameLength = section.u8();     // Pascal name, padded to an even total
        section.skip(nameLength + ((nameLength + 1) % 2), "image resources");
        const uint32_t size = section.u32();         // data size, not counting the padding
        ByteReader data = section.sub(size, "image resources");
        section.skip(std::min<int64_t>(size % 2, section.remaining()), "image resources"); // pad to even
        if (id == kResolutionInfo)
            resolution = parseResolutionInfo(data);
    }
    return resolution;
}

void writeImageResources(ByteWriter &out, double dpiX, double dpiY)
{
    const int64_t length = out.reserveLength();
    if (dpiX > 0.0 && dpiY > 0.0) {
        const auto fixed = [](double v) { return uint32_t(std::lround(std::min(v, 65535.0) * 65536.0)); };
        out.tag("8BIM");
        out.u16(kResolutionInfo);
        out.u16(0);        // empty Pascal name, padded to even
        out.u32(16);       // data size
        out.u32(fixed(dpiX));
        out.u16(1);        // hResUnit: pixels per inch
        out.u16(1);        // widthUnit: inches
        out.u32(fixed(dpiY));
        out.u16(1);        // vResUnit: pixels per inch
        out.u16(1);        // heightUnit: inches
    }
    out.patchLength(length);
}

} // namespace tess::imaging::psd
