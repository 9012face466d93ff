// Whether bytes hold a PNG image that decodes from end to end. The PDF
// library hands a damaged PNG to libpng without a way back from its errors
// (the program would abort), so an image is read here first, where an error
// only answers false with libpng's reason.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// True when the whole image decodes; otherwise false and *why holds the
// decoder's reason (empty for bytes that are no PNG at all).
bool PngDecodes(std::string_view bytes, std::string* why = nullptr);

}  // namespace eng
