// Checks the committed texture pictures: file formats the loader relies on,
// and the layout of the reel strips that the reel angles depend on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

#ifndef QUARLEN_PICTURES_DIR
#error "QUARLEN_PICTURES_DIR must name the directory holding the pictures"
#endif

namespace {

// An unopened file yields an empty vector, because the two stream iterators compare equal at once.
// Callers treat empty as missing.
std::vector<unsigned char> readFile(const std::string& name) {
    std::ifstream in(std::string(QUARLEN_PICTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// ok is set only after a full decode succeeds. On any failure, error holds the reason and rgb may
// be empty.
struct Jpeg {
    bool ok = false;
    std::string error;
    int width = 0, height = 0, components = 0;
    bool jfif = false, progressive = false, sof0 = false;
    std::array<int, 3> hSamp{}, vSamp{};
    std::vector<unsigned char> rgb;  // width * height * 3, top row first

    // Reads pixel (x, y) from the row-major buffer, three bytes per pixel. No bounds are checked,
    // so callers must keep x below width and y below height.
    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {double(p[0]), double(p[1]), double(p[2])};
    }
};

// mgr must stay the first member. libjpeg holds a pointer to it, and onJpegError casts that
// pointer back to the whole struct.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which would end the process. It formats the message into
// the buffer and jumps back to the setjmp in decodeJpeg.
void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorJump*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Walks the marker segments up to the start of scan and reports whether the
// frame header is SOF0 (baseline sequential DCT).
bool hasBaselineFrame(const std::vector<unsigned char>& d) {
    // Starts at 2 to skip the FF D8 start marker. Each segment is FF, a marker byte, then a
    // big-endian length that counts its own two bytes. A length of 16 at i = 2 moves i to 20.
    size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF) {
        const unsigned char marker = d[i + 1];
        if (marker == 0xDA) break;  // start of scan
        if (marker == 0xC0) return true;
        // C4, C8 and CC are table or reserved markers, not frames. Every other marker from C1 to
        // CF is a non-baseline frame type.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC)
            return false;  // another frame type
        i += 2 + ((d[i + 2] << 8) | d[i + 3]);
    }
    return false;
}

Jpeg decodeJpeg(const std::vector<unsigned char>& data) {
    Jpeg out;
    // Rejects data without the start-of-image marker before libjpeg sees it.
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        out.error = "not a JPEG file";
        return out;
    }
    jpeg_decompress_struct cinfo{};
    ErrorJump err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    // setjmp returns nonzero only when onJpegError jumps back. The decompressor is destroyed there
    // to free what it had allocated.
    if (setjmp(err.jump)) {
        out.error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return out;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    out.components = cinfo.num_components;
    out.jfif = cinfo.saw_JFIF_marker;
    out.progressive = cinfo.progressive_mode;
    // Baseline is read from the raw markers, and progressive comes from libjpeg, so the two checks
    // are independent.
    out.sof0 = hasBaselineFrame(data);
    for (int c = 0; c < std::min(3, cinfo.num_components); ++c) {
        out.hSamp[c] = cinfo.comp_info[c].h_samp_factor;
        out.vSamp[c] = cinfo.comp_info[c].v_samp_factor;
    }
    // Must be set before jpeg_start_decompress so that every row comes out as three-byte RGB.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    // Decodes one scanline at a time straight into its row of the output buffer.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.rgb[static_cast<size_t>(cinfo.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.ok = true;
    return out;
}

// Uses the common weighted luma sum of red, green and blue.
double luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Takes a copy so nth_element can reorder it. With an even count it returns the upper middle
// value. The vector must not be empty.
double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// A strip is one row of square 70-pixel cells, so 1400 pixels hold 20 cells.
constexpr int kCell = 70;
constexpr int kStripWidth = 1400;

// Columns where two cells meet: the symbols stay clear of them, so they show
// the bare strip background.
std::vector<int> gapColumns() {
    // Covers both strip edges plus the four columns around each inner cell boundary. The boundary
    // at 70 adds 68 to 71, giving 4 + 19 × 4 = 80 columns.
    std::vector<int> xs = {0, 1, kStripWidth - 2, kStripWidth - 1};
    for (int k = 1; k < kStripWidth / kCell; ++k)
        for (int dx = -2; dx < 2; ++dx) xs.push_back(k * kCell + dx);
    return xs;
}

// Median colour of row y over the gap columns.
Rgb bandColour(const Jpeg& j, int y) {
    std::vector<double> r, g, b;
    for (int x : gapColumns()) {
        const Rgb c = j.at(x, y);
        r.push_back(c.r);
        g.push_back(c.g);
        b.push_back(c.b);
    }
    return {median(r), median(g), median(b)};
}

void expectNear(const Rgb& got, const Rgb& want, double tol, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tol) << what << " (red)";
    EXPECT_NEAR(got.g, want.g, tol) << what << " (green)";
    EXPECT_NEAR(got.b, want.b, tol) << what << " (blue)";
}

// ---------------------------------------------------------------------------
// JPEG formats

struct JpegCase {
    const char* file;
    int width, height;
    int lumaSampling;  // 2: 4:2:0, 1: 4:4:4
    size_t maxBytes;
};

// Makes gtest print the file name for a failing case instead of raw bytes.
void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.file; }

class JpegFormat : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegFormat, HeaderMatchesTheLoadersExpectations) {
    const JpegCase& c = GetParam();
    const auto data = readFile(c.file);
    ASSERT_FALSE(data.empty()) << c.file << " is missing";
    // The byte cap fails the test when a picture grows past its committed size.
    EXPECT_LE(data.size(), c.maxBytes);

    const Jpeg j = decodeJpeg(data);
    ASSERT_TRUE(j.ok) << j.error;
    EXPECT_EQ(j.width, c.width);
    EXPECT_EQ(j.height, c.height);
    EXPECT_EQ(j.components, 3);
    EXPECT_TRUE(j.jfif) << "no JFIF marker";
    EXPECT_TRUE(j.sof0) << "frame is not baseline sequential";
    EXPECT_FALSE(j.progressive);
    // A luma factor of 2 means 4:2:0, and 1 means 4:4:4. The chroma factors are always 1.
    EXPECT_EQ(j.hSamp[0], c.lumaSampling);
    EXPECT_EQ(j.vSamp[0], c.lumaSampling);
    for (int comp = 1; comp < 3; ++comp) {
        EXPECT_EQ(j.hSamp[comp], 1) << "chroma component " << comp;
        EXPECT_EQ(j.vSamp[comp], 1) << "chroma component " << comp;
    }
}

// Each case is named after its file's stem, so "RockWall.jpg" becomes RockWall.
INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegFormat,
    ::testing::Values(JpegCase{"ReelStripBlue.jpg", 1400, 70, 2, 121484},
                      JpegCase{"ReelStripGreen.jpg", 1400, 70, 2, 103513},
                      JpegCase{"FeltPanel.jpg", 354, 290, 1, 28050},
                      JpegCase{"RockWall.jpg", 731, 298, 2, 39520},
                      JpegCase{"WoodGrain.jpg", 200, 200, 2, 44616},
                      JpegCase{"BannerPicture.jpg", 200, 40, 2, 3013}),
    [](const ::testing::TestParamInfo<JpegCase>& info) {
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

// ---------------------------------------------------------------------------
// The dragon bitmap

uint32_t le32(const std::vector<unsigned char>& d, size_t at) {
    // The top byte is widened before shifting by 24. This keeps the shift out of the sign bit of
    // int.
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t(d[at + 3]) << 24);
}
uint16_t le16(const std::vector<unsigned char>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

TEST(DragonBitmap, IsAnUncompressedBottomUp8BitBmpWith255Colours) {
    const auto d = readFile("DragonPicture.bmp");
    ASSERT_GE(d.size(), 54u) << "DragonPicture.bmp is missing or truncated";
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    // The header's size field must equal the real file length.
    EXPECT_EQ(le32(d, 2), d.size()) << "file size field";
    EXPECT_LE(d.size(), 14274u);

    const uint32_t offBits = le32(d, 10);
    EXPECT_EQ(le32(d, 14), 40u) << "BITMAPINFOHEADER";
    const int32_t width = static_cast<int32_t>(le32(d, 18));
    const int32_t height = static_cast<int32_t>(le32(d, 22));
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 110) << "a positive height means rows stored bottom-up";
    EXPECT_EQ(le16(d, 26), 1) << "planes";
    EXPECT_EQ(le16(d, 28), 8) << "bits per pixel";
    EXPECT_EQ(le32(d, 30), 0u) << "BI_RGB";
    // Offset 46 holds the count of palette colours used.
    EXPECT_EQ(le32(d, 46), 255u) << "palette entries";
    // That is 14 + 40 + 1020 = 1074.
    EXPECT_EQ(offBits, 14u + 40u + 255u * 4u) << "pixels follow the 255-entry palette";
    // A 120-byte row is already a multiple of four, so there is no padding. The pixels then take
    // 13200 bytes, and 1074 + 13200 = 14274, the size cap checked above.
    ASSERT_EQ(d.size(), offBits + 120u * 110u);

    // Rows are bottom-up: the first stored row is the rock the dragon sits
    // on, the last stored row is the white sky above it.
    auto colour = [&](int x, int storedRow) {
        const unsigned char index = d[offBits + storedRow * 120 + x];
        EXPECT_LT(index, 255) << "pixel uses an index past the palette";
        // The palette starts right after the 54 header bytes, at four bytes per entry.
        const size_t p = 54 + index * 4u;  // B, G, R, reserved
        return Rgb{double(d[p + 2]), double(d[p + 1]), double(d[p])};
    };
    const Rgb sky = colour(2, 109);
    EXPECT_GT(sky.r + sky.g + sky.b, 3 * 245) << "top left should be white background";
    const Rgb rock = colour(60, 1);
    EXPECT_LT(luma(rock), 110) << "bottom middle should be the dark rock";
    EXPECT_GE(rock.b, rock.r) << "the rock is blue-grey";
}

// ---------------------------------------------------------------------------
// Reel strips

class ReelStrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ReelStrip, SecondHalfRepeatsTheTenSymbols) {
    const Jpeg j = decodeJpeg(readFile(GetParam()));
    ASSERT_TRUE(j.ok) << j.error;
    ASSERT_EQ(j.width, kStripWidth);
    ASSERT_EQ(j.height, kCell);

    // Cells 11..20 equal cells 1..10 apart from JPEG noise (the halves do not
    // start on the same 16-pixel block phase, so a few levels of difference
    // are expected).
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kStripWidth / 2; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = j.rgb[(y * kStripWidth + x) * 3 + c];
                const int b = j.rgb[(y * kStripWidth + x + kStripWidth / 2) * 3 + c];
                sum += std::abs(a - b);
                worst = std::max(worst, std::abs(a - b));
            }
    // Averages over 70 × 700 × 3 = 147000 channel samples.
    EXPECT_LT(sum / (kCell * kStripWidth / 2 * 3), 3.0);
    EXPECT_LE(worst, 24);

    // Each cell holds a symbol: its middle stands out from the strip
    // background at the cell's edge.
    for (int k = 0; k < 10; ++k) {
        // For each of the first ten cells, compares the 40×40 middle (rows and columns 15 to 54)
        // to the pixel on the cell's last column in the same row. That gives n = 1600.
        double diff = 0;
        int n = 0;
        for (int y = 15; y < 55; ++y) {
            const Rgb edge = j.at(k * kCell + kCell - 1, y);
            for (int x = k * kCell + 15; x < k * kCell + 55; ++x, ++n) {
                const Rgb p = j.at(x, y);
                diff += std::abs(p.r - edge.r) + std::abs(p.g - edge.g) + std::abs(p.b - edge.b);
            }
        }
        // A mean channel difference of 25 or less means the middle looks like background.
        EXPECT_GT(diff / (3 * n), 25.0) << "cell " << k + 1 << " looks empty";
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ReelStrip,
                         ::testing::Values("ReelStripBlue.jpg", "ReelStripGreen.jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(ReelStripGreen, LitDrumBandAcrossTheHeight) {
    const Jpeg j = decodeJpeg(readFile("ReelStripGreen.jpg"));
    ASSERT_TRUE(j.ok) << j.error;
    ASSERT_EQ(j.height, kCell);

    // These are the expected band colours: the rims, the green drum face and the white highlight
    // at its centre.
    const Rgb topRim{186, 79, 35}, bottomRim{206, 61, 32};
    const Rgb green{96, 229, 75}, white{249, 255, 253};
    struct Row {
        int y;
        Rgb want;
        double tol;
    };
    const Row rows[] = {
        {0, topRim, 12},   {69, bottomRim, 12}, {3, green, 14},    {66, green, 14},
        {32, white, 10},   {33, white, 10},     {34, white, 10},
    };
    for (const Row& r : rows) expectNear(bandColour(j, r.y), r.want, r.tol, "row " + std::to_string(r.y));

    // The rims are two rows thick. Chroma is shared between row pairs and
    // smoothed by the decoder, so compare brightness, which is stored per row.
    EXPECT_NEAR(luma(bandColour(j, 1)), luma(topRim), 10);
    EXPECT_NEAR(luma(bandColour(j, 68)), luma(bottomRim), 10);

    // Green brightens steadily toward the middle from both rims.
    for (int y = 4; y <= 32; y += 4)
        EXPECT_GT(luma(bandColour(j, y)), luma(bandColour(j, y - 4)) - 1) << "row " << y;
    for (int y = 62; y >= 36; y -= 4)
        EXPECT_GT(luma(bandColour(j, y)), luma(bandColour(j, y + 4)) - 1) << "row " << y;

    // The band is the same all along the strip.
    for (int y : {0, 10, 20, 33, 50, 69}) {
        const Rgb mid = bandColour(j, y);
        for (int x : gapColumns()) {
            const Rgb p = j.at(x, y);
            EXPECT_NEAR(luma(p), luma(mid), 12) << "x " << x << " row " << y;
        }
    }
}

TEST(ReelStripBlue, BackgroundIsSteelBlue) {
    const Jpeg j = decodeJpeg(readFile("ReelStripBlue.jpg"));
    ASSERT_TRUE(j.ok) << j.error;
    ASSERT_EQ(j.height, kCell);

    // Where four cells meet, at the strip's top and bottom edges, no symbol
    // reaches: average the background there.
    Rgb sum;
    int n = 0;
    // Takes a 3×3 patch at each cell's top-left corner and its mirror at the bottom-right corner,
    // giving 20 × 9 × 2 = 360 samples.
    for (int k = 0; k < kStripWidth / kCell; ++k)
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) {
                for (const Rgb& p : {j.at(k * kCell + dx, dy),
                                     j.at(k * kCell + kCell - 1 - dx, kCell - 1 - dy)}) {
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    ++n;
                }
            }
    const Rgb mean{sum.r / n, sum.g / n, sum.b / n};
    expectNear(mean, Rgb{75, 123, 147}, 12, "mean background");
    // The ordering blue over green over red checks the hue as well as the mean.
    EXPECT_GT(mean.b, mean.g);
    EXPECT_GT(mean.g, mean.r);
}

}  // namespace
