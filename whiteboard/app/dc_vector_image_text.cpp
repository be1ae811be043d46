// Reading a downloaded vector image file whole, within its limit.
#include "whiteboard/app/dc_vector_image_text.h"

#include <cstdio>
#include <memory>

#include "engine/anno_log.h"

namespace {

// Reads a file in 64 KiB blocks into a local string and hands it over only once the end is reached
// without an error, the unique_ptr closing the file on every return.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool ReadVectorImageText(const std::string& path, std::string* text) {
  text->clear();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) {
    ANNO_LOG_WARNING("[ReadVectorImageText] the vector image file cannot be opened");
    return false;
  }
  std::string read;
  char block[64 * 1024];
  size_t count = 0;
  while ((count = std::fread(block, 1, sizeof(block), file.get())) != 0) {
    // Checked before appending, so the string never grows past the limit. A file of exactly 16 MiB
    // passes and one byte more is refused.
    if (read.size() + count > kMaxVectorImageTextBytes) {
      ANNO_LOG_WARNING("[ReadVectorImageText] the vector image file is longer than %zu bytes",
                       kMaxVectorImageTextBytes);
      return false;
    }
    read.append(block, count);
  }
  if (std::ferror(file.get()) != 0) {
    ANNO_LOG_WARNING("[ReadVectorImageText] the vector image file could not be read");
    return false;
  }
  *text = std::move(read);
  return true;
}
