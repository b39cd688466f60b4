/*
 * Builds small images in memory, feeds them to the clipboard image code and checks the RGBA pixels
 * or the error text that comes back. Some inputs are encoded through GdkPixbuf or QOI, others are
 * put together byte by byte where a header has to be odd or cut short. The tests run tables of
 * such inputs through decode_image_rgba and image_format_of. The last test goes through
 * copy_image_to_clipboard with lambdas as the writer, so the desktop's clipboard plays no part.
 */
#include "main/image_clipboard.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <qoi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tessarka {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by length, so zero bytes survive if the view covers them. A bare literal ends at its
// first zero byte and loses its terminator.
Bytes bytes_of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// A 2 x 1 image: a red pixel and a half-transparent blue one (opaque blue without alpha).
Bytes encode_with_pixbuf(const char* type, bool alpha) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 2, 1);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    // Bytes per pixel. With a single row, the second pixel starts at px + n and the row stride
    // never matters.
    const int n = alpha ? 4 : 3;
    const guchar red[] = {255, 0, 0, 255}, blue[] = {0, 0, 255, 128};
    // Without alpha n is 3, so the fourth entry of both colours is left out: blue lands in
    // px[3..5] and its 128 is dropped.
    for (int i = 0; i < n; ++i) px[i] = red[i], px[n + i] = blue[i];
    gchar* buf = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    // The final nullptr ends the variadic list of encoder options.
    const gboolean ok = gdk_pixbuf_save_to_buffer(pb, &buf, &size, type, &error, nullptr);
    // Released before the result is checked, so the success and failure paths both free it.
    g_object_unref(pb);
    if (!ok) {
        // A fatal ASSERT cannot be used in a function that returns a value. This records the
        // failure and hands back empty bytes, which the decoder then refuses.
        ADD_FAILURE() << type << ": " << (error ? error->message : "?");
        if (error) g_error_free(error);
        return {};
    }
    Bytes out(buf, buf + size);
    g_free(buf);
    return out;
}

Bytes qoi_image() {
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 0, 255, 128};
    qoi_desc desc{2, 1, 4, QOI_SRGB};
    int len = 0;
    void* data = qoi_encode(px, &desc, &len);
    Bytes out(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + len);
    // qoi_encode allocates with malloc, hence std::free here and g_free for the GLib buffer above.
    std::free(data);
    return out;
}

// Most significant byte first: 20000 is 0x4E20 and becomes 00 00 4E 20.
Bytes be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Writes the magic, the big-endian width and height, then the samples as given. Their number is
// not compared with w * h, which lets the refusal cases declare pixels that are not there.
Bytes farbfeld(std::uint32_t w, std::uint32_t h, const Bytes& samples16) {
    Bytes out = bytes_of("farbfeld");
    for (auto v : {w, h}) {
        const auto b = be32(v);
        out.insert(out.end(), b.begin(), b.end());
    }
    out.insert(out.end(), samples16.begin(), samples16.end());
    return out;
}

// A BMP header that declares a 20000 x 20000 24-bit image and carries no pixels.
Bytes huge_bmp() {
    Bytes b = bytes_of("BM");
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto le16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // File header: total size, reserved, and the pixel offset 14 + 40 = 54. A row takes 20000 * 3
    // = 60000 bytes, already a multiple of 4, so it needs no padding.
    le32(54 + 20000u * 60000u), le32(0), le32(54);
    le32(40), le32(20000), le32(20000), le16(1), le16(24), le32(0), le32(0), le32(2835), le32(2835), le32(0),
        le32(0);
    b.resize(b.size() + 64, 0);
    return b;
}

// 1 x 1 GIF whose only palette colour is red.
const Bytes kGif = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255,  0, 0, 0,   0,
                    0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3B};

// Width, height and buffer length are checked for each case; an empty rgba switches off the exact
// pixel comparison.
struct Expect {
    std::uint32_t width = 0, height = 0;
    Bytes rgba;           // exact pixels, when lossless
    bool opaque = false;  // lossy formats: only check that alpha is 255 everywhere
};

TEST(DecodeImage, DecodedFormats) {
    const Bytes two_px = {255, 0, 0, 255, 0, 0, 255, 128};
    const Bytes two_px_opaque = {255, 0, 0, 255, 0, 0, 255, 255};
    struct Case {
        const char* name;
        Bytes bytes;
        Expect expect;
    };
    // In PBM a 0 is white and a 1 is black, so "0 1" gives a white and then a black pixel. The
    // farbfeld samples are 16-bit big-endian and come out as 8 bits: 0xFFFF gives 255, 0x8000
    // gives 128 and 0x7FFF gives 127.
    const Case cases[] = {
        {"PNG with alpha", encode_with_pixbuf("png", true), {2, 1, two_px}},
        {"PNG without alpha", encode_with_pixbuf("png", false), {2, 1, two_px_opaque}},
        {"JPEG", encode_with_pixbuf("jpeg", false), {2, 1, {}, true}},
        {"TIFF", encode_with_pixbuf("tiff", false), {2, 1, two_px_opaque}},
        {"BMP", encode_with_pixbuf("bmp", false), {2, 1, two_px_opaque}},
        {"ICO", encode_with_pixbuf("ico", true), {2, 1, two_px}},
        {"WebP", encode_with_pixbuf("webp", false), {2, 1, {}, true}},
        {"GIF", kGif, {1, 1, {255, 0, 0, 255}}},
        {"PPM text", bytes_of("P3\n2 1\n255\n255 0 0  0 0 255\n"), {2, 1, two_px_opaque}},
        {"PBM text", bytes_of("P1\n2 1\n0 1\n"), {2, 1, {255, 255, 255, 255, 0, 0, 0, 255}}},
        {"QOI", qoi_image(), {2, 1, two_px}},
        {"farbfeld",
         farbfeld(1, 1, {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x7F, 0xFF}),
         {1, 1, {255, 128, 0, 127}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_image_rgba(c.bytes);
        // Fatal, because the lines below dereference the image.
        ASSERT_TRUE(image.ok()) << image.error();
        EXPECT_EQ(image->width, c.expect.width);
        EXPECT_EQ(image->height, c.expect.height);
        ASSERT_EQ(image->rgba.size(), std::size_t{c.expect.width} * c.expect.height * 4);
        if (!c.expect.rgba.empty()) {
            EXPECT_EQ(image->rgba, c.expect.rgba);
        }
        if (c.expect.opaque) {
            // Alpha is the fourth byte of each pixel: indices 3 and 7 for a 2 x 1 image.
            for (std::size_t i = 3; i < image->rgba.size(); i += 4) {
                EXPECT_EQ(image->rgba[i], 255);
            }
        }
    }
}

TEST(DecodeImage, RefusedBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;  // empty: the decoder's own text, whatever it is
    };
    Bytes truncated_png = encode_with_pixbuf("png", true);
    // The 8-byte signature and the IHDR chunk take 33 bytes, so the cut falls inside that chunk's
    // checksum. The format is still recognised and the failure comes from the decoder.
    truncated_png.resize(30);
    // The AVIF literal is split so that the hex escape does not swallow the "f" of "ftyp", and its
    // length of 16 is given because it holds zero bytes. The 20000 x 20000 farbfeld also lacks
    // pixels, yet must report the memory limit: the declared size is checked before the data.
    const Case cases[] = {
        {"empty", {}, "The image format could not be determined"},
        {"text", bytes_of("hello, clipboard"), "The image format could not be determined"},
        {"short PNG signature", {0x89, 'P', 'N'}, "The image format could not be determined"},
        {"AVIF",
         bytes_of(std::string("\0\0\0\x1c"
                              "ftypavif\0\0\0\0",
                              16)),
         "The image format AVIF is not supported"},
        {"DDS", bytes_of("DDS |...."), "The image format DDS is not supported"},
        {"Radiance HDR", bytes_of("#?RADIANCE\n"), "The image format Radiance HDR is not supported"},
        {"OpenEXR", {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0}, "The image format OpenEXR is not supported"},
        {"PAM", bytes_of("P7\nWIDTH 1\n"), "The image format PAM is not supported"},
        {"truncated PNG", truncated_png, ""},
        {"farbfeld without pixels", farbfeld(2, 2, {}),
         "Failed to decode the farbfeld image: the pixel data is incomplete"},
        {"BMP over the memory limit", huge_bmp(), "Memory limit exceeded"},
        {"farbfeld over the memory limit", farbfeld(20000, 20000, {}), "Memory limit exceeded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decode_image_rgba(c.bytes);
        ASSERT_FALSE(image.ok());
        if (c.error.empty()) {
            EXPECT_FALSE(image.error().empty());
        } else {
            EXPECT_EQ(image.error(), c.error);
        }
    }
}

TEST(DecodeImage, SignatureOrderDecides) {
    struct Case {
        Bytes bytes;
        std::string_view format;
    };
    // An empty format means unrecognised. RIFF alone is not enough, as the tag at offset 8 must be
    // WEBP. The bytes 0 0 1 0 win as ICO even with "ftypavif" after them, while 0 0 0 0x20 leaves
    // the decision to the ftyp box.
    const Case cases[] = {
        {bytes_of("RIFF\1\2\3\4WEBPVP8 "), "WebP"},
        {bytes_of("RIFF\1\2\3\4AVI "), ""},
        {bytes_of("BMfarbfeld"), "BMP"},
        {bytes_of("P6"), "PNM"},
        {bytes_of("P8"), ""},
        {{0, 0, 1, 0, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}, "ICO"},
        {{0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}, "AVIF"},
    };
    for (const auto& c : cases) EXPECT_EQ(image_format_of(c.bytes), c.format);
}

TEST(CopyImageToClipboard, HandsRgbaToTheWriterAndPassesItsError) {
    std::uint32_t w = 0, h = 0;
    Bytes got;
    auto st = copy_image_to_clipboard(encode_with_pixbuf("png", false),
                                      [&](std::uint32_t ww, std::uint32_t hh, Bytes rgba) {
                                          w = ww, h = hh, got = std::move(rgba);
                                          return Ok();
                                      });
    ASSERT_TRUE(st.ok()) << st.error();
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(got, (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));

    // The image decodes here, so the error can come from the writer alone and must arrive
    // unchanged.
    st = copy_image_to_clipboard(
        kGif, [](std::uint32_t, std::uint32_t, Bytes) -> Status { return Err("clipboard is busy"); });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "clipboard is busy");

    // Bytes that cannot be decoded must end the copy before the writer runs.
    bool called = false;
    st = copy_image_to_clipboard(Bytes{}, [&](std::uint32_t, std::uint32_t, Bytes) {
        called = true;
        return Ok();
    });
    EXPECT_FALSE(called);
    EXPECT_EQ(st.error(), "The image format could not be determined");
}

}  // namespace
}  // namespace tessarka
