/*
 * Builds JPEG test files in memory with libjpeg from a generated RGB pattern. TestPattern makes
 * the pixels, and MakeJpeg, MakeTintedJpeg and MakePlainJpeg convert or blend them before handing
 * them to an Encoder. The caller fills the Encoder's cinfo fields and libjpeg settings, and then
 * Write compresses the samples row by row into a memory buffer and returns it as a string.
 * CountScans and WithDeclaredSize work on finished files by scanning their bytes for markers.
 */
#include "tests/support/JpegFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace orvtest {
namespace {

// Test input is always well formed; a libjpeg error here is a fault of the test.
void Abort(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "JpegFixtures: %s\n", text);
    // The handler ends the process instead of returning, so libjpeg never goes on after an error.
    std::abort();
}

// Owns one compressor and its output buffer, which the destructor destroys and frees, so it is not
// copyable.
struct Encoder {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Encoder() {
        cinfo.err = jpeg_std_error(&errors);
        // Set before jpeg_create_compress, so that an error during creation also reaches Abort.
        errors.error_exit = Abort;
        jpeg_create_compress(&cinfo);
        // libjpeg sets buffer and size as the output grows; they hold the whole file only after
        // jpeg_finish_compress.
        jpeg_mem_dest(&cinfo, &buffer, &size);
    }
    ~Encoder() {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // samples must hold image_height rows of image_width * components bytes, and components must
    // match the caller's cinfo.input_components. Example: a 64 x 48 RGB image has a stride of 192
    // and needs 9216 bytes.
    std::string Write(const std::vector<uint8_t>& samples, int components) {
        jpeg_start_compress(&cinfo, TRUE);
        const size_t stride = static_cast<size_t>(cinfo.image_width) * components;
        while (cinfo.next_scanline < cinfo.image_height) {
            // Start of the next scanline's row; libjpeg takes a non-const row pointer, hence the
            // cast.
            JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * stride);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        return std::string(reinterpret_cast<const char*>(buffer), size);
    }
};

// The weights add up to 256, so the shift brings the sum back into 0..255: white (255,255,255)
// gives 255 * 256 >> 8 = 255.
std::vector<uint8_t> Gray(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> gray(rgb.size() / 3);
    for (size_t i = 0; i < gray.size(); ++i) {
        gray[i] = static_cast<uint8_t>((rgb[3 * i] * 77 + rgb[3 * i + 1] * 150 + rgb[3 * i + 2] * 29) >> 8);
    }
    return gray;
}

// Each channel is inverted and the fourth channel stays 0: red (255,0,0) becomes (0,255,255,0).
std::vector<uint8_t> Cmyk(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> cmyk(rgb.size() / 3 * 4);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        cmyk[4 * i] = static_cast<uint8_t>(255 - rgb[3 * i]);
        cmyk[4 * i + 1] = static_cast<uint8_t>(255 - rgb[3 * i + 1]);
        cmyk[4 * i + 2] = static_cast<uint8_t>(255 - rgb[3 * i + 2]);
        cmyk[4 * i + 3] = 0;
    }
    return cmyk;
}

// One scan for all DC coefficients, then one per AC coefficient and component.
std::vector<jpeg_scan_info> OneScanPerCoefficient(int components) {
    // The DC scan keeps Ss, Se, Ah and Al at 0 from value-initialisation. Each AC scan covers one
    // component and one coefficient k in 1..63. Three components give 1 + 3 * 63 = 190 scans, and
    // one component gives 64.
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c) dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < components; ++c) {
        for (int k = 1; k < DCTSIZE2; ++k) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = k;
            ac.Se = k;
            scans.push_back(ac);
        }
    }
    return scans;
}

}  // namespace

std::vector<uint8_t> TestPattern(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            // Red rises from 0 at the left edge to 255 at the right edge, and green does the same
            // from top to bottom. The divisor is kept at 1 when the size is 1, so there is no
            // division by zero.
            p[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = static_cast<uint8_t>(128 + (x - y) / 4);
            // Alternate 8 x 8 cells of the upper left quarter are white.
            if (x < w / 4 && y < h / 4 && ((x / 8 + y / 8) % 2 == 0)) p[0] = p[1] = p[2] = 255;
            // Strokes in the lower right quarter: dark marks on light ground.
            if (x >= w / 2 && y >= h / 2) {
                // The fixed seed gives the same strokes on every call. Only rows with y % 12 in
                // 0..7 carry marks, and about two in eight pixels there are dark.
                noise = noise * 1103515245u + 12345u;
                const bool mark = (y % 12) < 8 && ((noise >> 16) & 7) < 2;
                p[0] = p[1] = p[2] = mark ? 30 : 235;
            }
        }
    }
    return rgb;
}

std::string EncodeRgbJpeg(const std::vector<uint8_t>& rgb, int w, int h, int quality) {
    Encoder encoder;
    encoder.cinfo.image_width = static_cast<JDIMENSION>(w);
    encoder.cinfo.image_height = static_cast<JDIMENSION>(h);
    encoder.cinfo.input_components = 3;
    encoder.cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space and input_components, so both must be set before it.
    jpeg_set_defaults(&encoder.cinfo);
    jpeg_set_quality(&encoder.cinfo, quality, TRUE);
    return encoder.Write(rgb, 3);
}

std::string MakeTintedJpeg(int w, int h, uint8_t red, uint8_t green, uint8_t blue, int quality) {
    std::vector<uint8_t> rgb = TestPattern(w, h);
    const uint8_t tint[3] = {red, green, blue};
    // Each byte is averaged with the tint's channel, chosen by i % 3: 200 with a tint of 100 gives
    // 150.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((rgb[i] + tint[i % 3]) / 2);
    return EncodeRgbJpeg(rgb, w, h, quality);
}

std::string MakePlainJpeg(int w, int h, uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {red, green, blue});
    return EncodeRgbJpeg(rgb, w, h, 90);
}

std::string MakeJpeg(JpegKind kind, int w, int h, int quality) {
    const std::vector<uint8_t> rgb = TestPattern(w, h);
    // Baseline goes straight through EncodeRgbJpeg; every other kind builds its own encoder below.
    if (kind == JpegKind::Baseline) return EncodeRgbJpeg(rgb, w, h, quality);

    Encoder encoder;
    jpeg_compress_struct& cinfo = encoder.cinfo;
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    std::vector<uint8_t> samples = rgb;
    int components = 3;
    cinfo.in_color_space = JCS_RGB;
    if (kind == JpegKind::Grayscale) {
        samples = Gray(rgb);
        components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else if (kind == JpegKind::Cmyk || kind == JpegKind::Ycck) {
        samples = Cmyk(rgb);
        components = 4;
        cinfo.in_color_space = JCS_CMYK;
    }
    cinfo.input_components = components;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Cmyk and Ycck both take the inverted CMYK samples; they differ only in the colour space
    // stored in the file.
    if (kind == JpegKind::Cmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
    if (kind == JpegKind::Ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&cinfo);
    // scans is built for every kind but used only for ManyScans. cinfo.scan_info points into it,
    // so it must outlive the Write below.
    const std::vector<jpeg_scan_info> scans = OneScanPerCoefficient(components);
    if (kind == JpegKind::ManyScans) {
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    return encoder.Write(samples, components);
}

int CountScans(const std::string& jpeg) {
    int scans = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        // Inside entropy data 0xFF is always followed by 0x00 or a restart
        // marker, so a 0xFF 0xDA pair is a scan header.
        if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == 0xDA) ++scans;
    }
    return scans;
}

std::string WithDeclaredSize(std::string jpeg, uint16_t w, uint16_t h) {
    // Walk the marker segments after SOI up to the frame header.
    size_t i = 2;
    // The check i + 9 < size keeps bytes i..i+8 in range for the frame header writes. The loop
    // ends, and the function throws, when a segment does not begin with 0xFF or the data runs out
    // before a frame header.
    while (i + 9 < jpeg.size() && static_cast<uint8_t>(jpeg[i]) == 0xFF) {
        const auto marker = static_cast<uint8_t>(jpeg[i + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {  // baseline, extended, progressive
            // FF Cn, length (2), precision (1), height (2), width (2)
            jpeg[i + 5] = static_cast<char>(h >> 8);
            jpeg[i + 6] = static_cast<char>(h & 0xFF);
            jpeg[i + 7] = static_cast<char>(w >> 8);
            jpeg[i + 8] = static_cast<char>(w & 0xFF);
            return jpeg;
        }
        // The length counts its own two bytes but not the marker, so the next marker starts at i +
        // 2 + length: an APP0 segment of length 16 at offset 2 moves i to 20.
        const size_t length = static_cast<uint8_t>(jpeg[i + 2]) * 256u + static_cast<uint8_t>(jpeg[i + 3]);
        i += 2 + length;
    }
    throw std::runtime_error("WithDeclaredSize: no frame header");
}

}  // namespace orvtest
