/*
 * Turns the bytes of an image file into tightly packed 8-bit RGBA and hands them to a clipboard
 * writer. The leading bytes are matched against a signature table, whose entry picks gdk-pixbuf,
 * the QOI decoder, the farbfeld reader or a refusal that names the format. Each decoder checks the
 * pixel count against one shared limit before the output buffer is allocated. Failures come back
 * as error results, so the writer runs only after a successful decode.
 */
#include "main/image_clipboard.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

namespace tessarka {
namespace {

// Unsupported marks formats that are recognised but not decoded, so that the error can name them
// instead of saying the format is unknown.
enum class Decoder { Pixbuf, Qoi, Farbfeld, Unsupported };

struct Signature {
    std::string_view format;
    Decoder decoder;
    const char* pixbuf_type;  // gdk-pixbuf loader name for Decoder::Pixbuf
    bool (*matches)(std::span<const std::uint8_t>);
};

// The prefix is a string_view so that patterns written with sv may hold zero bytes: "MM\x00\x2A"sv
// is four bytes long, while the plain literal would stop at two. Input shorter than at +
// prefix.size() does not match.
bool starts(std::span<const std::uint8_t> b, std::string_view prefix, std::size_t at = 0) {
    return b.size() >= at + prefix.size() && std::memcmp(b.data() + at, prefix.data(), prefix.size()) == 0;
}

using namespace std::string_view_literals;

// The first matching signature decides the format; the order matters.
constexpr Signature kSignatures[] = {
    {"PNG", Decoder::Pixbuf, "png", [](auto b) { return starts(b, "\x89PNG\r\n\x1A\n"sv); }},
    {"JPEG", Decoder::Pixbuf, "jpeg", [](auto b) { return starts(b, "\xFF\xD8\xFF"sv); }},
    {"GIF", Decoder::Pixbuf, "gif", [](auto b) { return starts(b, "GIF89a") || starts(b, "GIF87a"); }},
    {"WebP", Decoder::Pixbuf, "webp", [](auto b) { return starts(b, "RIFF") && starts(b, "WEBP", 8); }},
    {"TIFF", Decoder::Pixbuf, "tiff",
     [](auto b) { return starts(b, "MM\x00\x2A"sv) || starts(b, "II\x2A\x00"sv); }},
    {"DDS", Decoder::Unsupported, nullptr, [](auto b) { return starts(b, "DDS "); }},
    {"BMP", Decoder::Pixbuf, "bmp", [](auto b) { return starts(b, "BM"); }},
    {"ICO", Decoder::Pixbuf, "ico", [](auto b) { return starts(b, "\x00\x00\x01\x00"sv); }},
    {"Radiance HDR", Decoder::Unsupported, nullptr, [](auto b) { return starts(b, "#?RADIANCE"); }},
    {"AVIF", Decoder::Unsupported, nullptr,
     [](auto b) { return starts(b, "\x00\x00"sv) && starts(b, "ftypavif", 4); }},
    {"OpenEXR", Decoder::Unsupported, nullptr, [](auto b) { return starts(b, "\x76\x2F\x31\x01"sv); }},
    {"QOI", Decoder::Qoi, nullptr, [](auto b) { return starts(b, "qoif"); }},
    {"PAM", Decoder::Unsupported, nullptr, [](auto b) { return starts(b, "P7"); }},
    {"PNM", Decoder::Pixbuf, "pnm",
     [](auto b) { return b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6'; }},
    {"farbfeld", Decoder::Farbfeld, nullptr, [](auto b) { return starts(b, "farbfeld"); }},
};

// The result points into a table with static lifetime, so it stays valid after the call; null
// means no signature matched, as for empty input.
const Signature* find_signature(std::span<const std::uint8_t> bytes) {
    for (const auto& s : kSignatures) {
        if (s.matches(bytes)) return &s;
    }
    return nullptr;
}

// Compares pixels with a quarter of the byte limit, as each output pixel takes 4 bytes. The sizes
// passed here fit in 32 bits, so the 64-bit product cannot wrap, even for a header claiming
// 4294967295 x 4294967295.
bool over_limit(std::uint64_t width, std::uint64_t height) {
    return width * height > kImageMemoryLimit / 4;
}

const Err kLimitError{"Memory limit exceeded"};

struct PixbufDecode {
    bool over_limit = false;
};

Result<RgbaImage> decode_pixbuf(std::span<const std::uint8_t> bytes, const Signature& sig) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(sig.pixbuf_type, &error);
    if (!loader) {
        std::string msg =
            error ? error->message : fmt::format("The image format {} is not supported", sig.format);
        if (error) g_error_free(error);
        return Err(msg);
    }
    std::unique_ptr<GdkPixbufLoader, decltype(&g_object_unref)> owner(loader, g_object_unref);

    // The size is known before the pixels are allocated: an image over the limit is stopped there
    // (a requested size of 0 x 0 makes the loader give up without allocating).
    PixbufDecode state;
    g_signal_connect(loader, "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer data) {
                         auto* st = static_cast<PixbufDecode*>(data);
                         if (w <= 0 || h <= 0 ||
                             over_limit(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
                             // A zero or negative size is refused as well, but it is reported as a
                             // decoding failure, not as the memory limit.
                             st->over_limit = w > 0 && h > 0;
                             gdk_pixbuf_loader_set_size(l, 0, 0);
                         }
                     }),
                     &state);

    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
    GError* close_error = nullptr;
    // Close is called even after a failed write, because a loader must be closed before its last
    // reference goes. It also reports data that ended too early; after a failed write it gets no
    // error slot, so the first error is kept.
    const bool closed = gdk_pixbuf_loader_close(loader, ok ? &close_error : nullptr);
    // Comes before the general failure test, since refusing the size can make the loader report an
    // error of its own, which would hide the real reason.
    if (state.over_limit) {
        if (error) g_error_free(error);
        if (close_error) g_error_free(close_error);
        return kLimitError;
    }
    if (!ok || !closed) {
        GError* e = error ? error : close_error;
        std::string msg = e && e->message && *e->message
                              ? e->message
                              : fmt::format("Failed to decode the {} image", sig.format);
        if (error) g_error_free(error);
        if (close_error) g_error_free(close_error);
        return Err(msg);
    }
    // The loader owns the pixbuf, so it is not released here and must not be used after `owner` is
    // gone.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (!pixbuf) return Err(fmt::format("Failed to decode the {} image", sig.format));

    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4) ||
        gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
        return Err(fmt::format("Failed to decode the {} image: unexpected pixel layout", sig.format));
    }
    if (over_limit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) return kLimitError;

    RgbaImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < height; ++y) {
        // Rows start a stride apart, which can exceed the pixel bytes: 5 RGB pixels take 15 bytes
        // but may sit in a 16-byte row. Widening y first keeps the offset from overflowing int.
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        if (channels == 4) {
            std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
            out += static_cast<std::size_t>(width) * 4;
        } else {
            for (int x = 0; x < width; ++x) {
                *out++ = row[x * 3];
                *out++ = row[x * 3 + 1];
                *out++ = row[x * 3 + 2];
                *out++ = 255;
            }
        }
    }
    return image;
}

std::uint32_t read_be32(const std::uint8_t* p) {
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. The bytes 00 00 01 02 give 258.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

Result<RgbaImage> decode_qoi(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 14) return Err("Failed to decode the QOI image: the header is incomplete");
    const std::uint32_t w = read_be32(bytes.data() + 4);
    const std::uint32_t h = read_be32(bytes.data() + 8);
    // Checked from the raw header, because qoi_decode allocates the whole image itself.
    if (over_limit(w, h)) return kLimitError;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return Err("Failed to decode the QOI image: too large");
    qoi_desc desc{};
    // The 4 asks for RGBA whatever channel count the header states, which the copy below relies
    // on.
    void* pixels = qoi_decode(bytes.data(), static_cast<int>(bytes.size()), &desc, 4);
    if (!pixels) return Err("Failed to decode the QOI image: the data is malformed");
    std::unique_ptr<void, decltype(&std::free)> owner(pixels, std::free);
    RgbaImage image{desc.width, desc.height, {}};
    const auto* p = static_cast<const std::uint8_t*>(pixels);
    image.rgba.assign(p, p + static_cast<std::size_t>(desc.width) * desc.height * 4);
    return image;
}

Result<RgbaImage> decode_farbfeld(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 16) return Err("Failed to decode the farbfeld image: the header is incomplete");
    const std::uint32_t w = read_be32(bytes.data() + 8);
    const std::uint32_t h = read_be32(bytes.data() + 12);
    if (over_limit(w, h)) return kLimitError;
    const std::uint64_t samples = std::uint64_t{w} * h * 4;
    // The subtraction cannot wrap, as at least 16 bytes are present. Surplus bytes after the
    // pixels are ignored.
    if (bytes.size() - 16 < samples * 2)
        return Err("Failed to decode the farbfeld image: the pixel data is incomplete");
    RgbaImage image{w, h, {}};
    image.rgba.resize(samples);
    const std::uint8_t* in = bytes.data() + 16;
    for (std::uint64_t i = 0; i < samples; ++i) {
        const unsigned v = (unsigned{in[2 * i]} << 8) | in[2 * i + 1];
        // Rounds 16 bits to the nearest 8-bit value, as 65535 / 255 = 257: 65535 gives 255, 128
        // gives 0 and 129 gives 1.
        image.rgba[i] = static_cast<std::uint8_t>((v + 128) / 257);
    }
    return image;
}

}  // namespace

std::string_view image_format_of(std::span<const std::uint8_t> bytes) {
    const Signature* sig = find_signature(bytes);
    return sig ? sig->format : std::string_view{};
}

Result<RgbaImage> decode_image_rgba(std::span<const std::uint8_t> bytes) {
    const Signature* sig = find_signature(bytes);
    if (!sig) return Err("The image format could not be determined");
    switch (sig->decoder) {
        case Decoder::Pixbuf:
            return decode_pixbuf(bytes, *sig);
        case Decoder::Qoi:
            return decode_qoi(bytes);
        case Decoder::Farbfeld:
            return decode_farbfeld(bytes);
        case Decoder::Unsupported:
            break;
    }
    return Err(fmt::format("The image format {} is not supported", sig->format));
}

// The writer is not called when decoding fails; otherwise its status is the result. The pixel
// buffer is moved out of the image, which is not used again.
Status copy_image_to_clipboard(std::span<const std::uint8_t> bytes, const ClipboardImageWriter& write) {
    auto image = decode_image_rgba(bytes);
    if (!image) return Err(std::move(image).error());
    return write(image->width, image->height, std::move(image->rgba));
}

}  // namespace tessarka
