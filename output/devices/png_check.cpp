#include "output/devices/png_check.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "output/devices/output_messages.h"

namespace eng {

namespace {

struct Reader {
  const unsigned char* data;
  size_t size;
  size_t at;
  png_bytep row;  // one row's storage, freed on either path
  char why[128];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->size - r->at < n) png_error(png, kMsgPngCut.bytes);
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

// libpng's errors come back here and leave through the jump set below.
void OnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::strncpy(r->why, message ? message : "", sizeof r->why - 1);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Decodes row by row into one row's storage; plain C inside, since the
// error path jumps over this frame.
bool Decode(Reader& r) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_free(png, r.row);
    r.row = nullptr;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &r, ReadBytes);
  png_read_info(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  r.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int p = 0; p < passes; ++p)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, r.row, nullptr);
  png_read_end(png, nullptr);
  png_free(png, r.row);
  r.row = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool PngDecodes(std::string_view bytes, std::string* why) {
  Reader r{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, nullptr, {}};
  if (bytes.size() < 8 || png_sig_cmp(r.data, 0, 8) != 0) {
    if (why) why->clear();
    return false;
  }
  const bool ok = Decode(r);
  if (!ok && why) *why = r.why;
  return ok;
}

}  // namespace eng
