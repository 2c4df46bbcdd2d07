// Writes the program's icon, icon resource 128 of the dialogs, as the PNG
// files of the hicolor icon theme that the desktop entry names:
//
//   make_icons FOLDER     FOLDER/NxN/apps/brevan.png for each size below
//
// The resource is drawn at 32 by 32; each size is resampled from it by
// area averaging (with premultiplied alpha, so transparent pixels lend no
// colour to the edges), which keeps whole-number enlargements sharp.
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/brevan_resources.h"
#include "app/resource.h"
#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"

namespace {

const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// RGBA bytes, row by row, of the icon resampled to size by size.
std::vector<uint8_t> Resample(const IconObject& icon, int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  const double sx = static_cast<double>(icon.width) / size, sy = static_cast<double>(icon.height) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double a = 0, r = 0, g = 0, b = 0;
      const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      for (int v = static_cast<int>(y0); v < icon.height && v < y1; ++v) {
        double wy = std::fmin(y1, v + 1.0) - std::fmax(y0, static_cast<double>(v));
        for (int u = static_cast<int>(x0); u < icon.width && u < x1; ++u) {
          double w = wy * (std::fmin(x1, u + 1.0) - std::fmax(x0, static_cast<double>(u)));
          uint32_t p = icon.pixels[static_cast<size_t>(v) * icon.width + u];
          double alpha = (p >> 24) / 255.0 * w;
          a += alpha;
          r += ((p >> 16) & 0xff) * alpha;
          g += ((p >> 8) & 0xff) * alpha;
          b += (p & 0xff) * alpha;
        }
      }
      uint8_t* o = &out[(static_cast<size_t>(y) * size + x) * 4];
      double area = sx * sy;
      o[3] = static_cast<uint8_t>(std::lround(a / area * 255.0));
      if (a > 0) {
        o[0] = static_cast<uint8_t>(std::lround(r / a));
        o[1] = static_cast<uint8_t>(std::lround(g / a));
        o[2] = static_cast<uint8_t>(std::lround(b / a));
      }
    }
  }
  return out;
}

void PutChunk(std::string* png, const char* type, const std::string& data) {
  uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) png->push_back(static_cast<char>((length >> shift) & 0xff));
  std::string body = std::string(type, 4) + data;
  png->append(body);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  for (int shift = 24; shift >= 0; shift -= 8) png->push_back(static_cast<char>((crc >> shift) & 0xff));
}

// An 8-bit RGBA PNG file of the pixels; empty when compressing fails.
std::string EncodePng(const std::vector<uint8_t>& rgba, int size) {
  std::string rows;
  for (int y = 0; y < size; ++y) {
    rows.push_back('\0');  // filter type None
    rows.append(reinterpret_cast<const char*>(&rgba[static_cast<size_t>(y) * size * 4]), static_cast<size_t>(size) * 4);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), 9) != Z_OK)
    return std::string();
  packed.resize(packedSize);

  std::string header;
  for (uint32_t value : {static_cast<uint32_t>(size), static_cast<uint32_t>(size)})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>((value >> shift) & 0xff));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(&png, "IHDR", header);
  PutChunk(&png, "IDAT", packed);
  PutChunk(&png, "IEND", std::string());
  return png;
}

bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons FOLDER\n");
    return 2;
  }
  RegisterBrevanResources();
  const IconObject* icon = FindIconResource(IDR_MAINFRAME);
  if (!icon || icon->width <= 0 || icon->pixels.size() != static_cast<size_t>(icon->width) * icon->height) {
    std::fprintf(stderr, "make_icons: the program has no icon resource %d\n", IDR_MAINFRAME);
    return 1;
  }
  for (int size : kSizes) {
    std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::string path = folder + "/brevan.png";
    std::string png = EncodePng(Resample(*icon, size), size);
    FILE* file = nullptr;
    bool written = !png.empty() && MakeFolders(folder) && (file = std::fopen(path.c_str(), "wb")) &&
                   std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
      std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
