// Screenshots: the composed frame as an 8-bit indexed PNG, so the pixel
// values are the palette indices and the palette the colour registers.
#include "platform/machine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace vpc::detail {
namespace {

// libpng reports a failed write as "Write Error"; the system's reason is
// the one worth showing.
void png_failed(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = errno ? std::strerror(errno) : message;
    png_longjmp(png, 1);
}

bool encode(const Frame& frame, std::FILE* file, std::string& reason) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, png_failed, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                 static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {frame.palette[i * 3], frame.palette[i * 3 + 1], frame.palette[i * 3 + 2]};
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y)
        png_write_row(png, &frame.pixels[static_cast<std::size_t>(y) * frame.width]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_shot(const MachineState& m, const std::string& path) {
    Frame frame;
    compose_frame(m, frame);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        output_failed("cannot write shot " + path, std::strerror(errno));
        return false;
    }
    std::string reason;
    errno = 0;
    bool written = encode(frame, file, reason);
    // What stdio still holds is written at the close: a full disk shows there.
    if (std::fclose(file) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    if (!written) output_failed("cannot write shot " + path, reason);
    return written;
}

} // namespace vpc::detail
