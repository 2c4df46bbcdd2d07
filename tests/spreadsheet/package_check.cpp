/*
 * Decides whether a zip-based workbook package is whole and describes the first damage met.
 * CheckPackage drives it: ReadDirectory finds the end record and turns the central directory into
 * Entry records, then ReadPart streams each entry's bytes through Keep while it sums their size
 * and CRC. The text that Keep retained feeds RootName and EndsWithEndTag for XML parts, and
 * NamedParts for the content types. The order matters, since the directory's start bounds the
 * reads of part data, and a failure at one stage ends the check.
 */
#include "tests/spreadsheet/package_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <zlib.h>

namespace spreadsheet {

namespace {

const uint32_t kEndOfDirectorySignature = 0x06054b50;
const uint32_t kDirectoryEntrySignature = 0x02014b50;
const uint32_t kLocalHeaderSignature = 0x04034b50;
// Sizes of the fixed portion of each record. Names, extra fields and comments of variable length
// follow it, so the bounds checks treat these as minimums.
const size_t kEndOfDirectorySize = 22;
const size_t kDirectoryEntrySize = 46;
const size_t kLocalHeaderSize = 30;
// The comment length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557 bytes
// before the end of the file.
const size_t kMaxCommentSize = 0xFFFF;
const size_t kChunk = 64 * 1024;
// Bytes kept from either end of a part: enough for the declaration and the
// root element's name, and for its end tag.
const size_t kKeep = 512;
const char kContentTypes[] = "[Content_Types].xml";
// The content-types part is kept whole to read the part names from it;
// libxlsxwriter's is about a kilobyte.
const size_t kMaxContentTypesSize = 1 << 20;

// Zip fields are little-endian and may lie at odd addresses, so they are put together byte by
// byte: the bytes 50 4B give 0x4B50.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  // Each byte is widened to unsigned before its shift; a top byte of 0x80 or more, shifted by 24
  // as an int, would not fit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Fills the whole buffer or fails. pread may return fewer bytes than asked for, so the loop
// continues from where it stopped; reaching the end of the file early is a failure, and a size of
// 0 succeeds without a read.
bool ReadAt(int fd, uint64_t offset, void* buffer, size_t size) {
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

// One archive member as the central directory describes it. ReadPart takes the sizes and the CRC
// as the expected values and measures the data against them.
struct Entry {
  std::string name;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localOffset = 0;
};

// The central directory: where it starts and its entries. The package is
// written without zip64 and without an archive comment.
bool ReadDirectory(int fd, uint64_t fileSize, uint64_t* directoryStart, std::vector<Entry>* entries,
                   std::string* problem) {
  if (fileSize < kEndOfDirectorySize) {
    *problem = "the file is shorter than a zip archive's end record";
    return false;
  }
  size_t tailSize = static_cast<size_t>(fileSize < kEndOfDirectorySize + kMaxCommentSize
                                            ? fileSize
                                            : kEndOfDirectorySize + kMaxCommentSize);
  std::vector<unsigned char> tail(tailSize);
  if (!ReadAt(fd, fileSize - tailSize, tail.data(), tailSize)) {
    *problem = "the end of the file cannot be read";
    return false;
  }
  const unsigned char* end = nullptr;
  // Scans backwards from the last place where a full record fits. The + 1 makes up for the
  // decrement in the condition, so the first position tried is tailSize - 22 and the last is 0.
  for (size_t at = tailSize - kEndOfDirectorySize + 1; at-- > 0;) {
    const unsigned char* p = tail.data() + at;
    // The signature can turn up by chance in other bytes, so the record must also reach exactly to
    // the end of the file, counting its own comment length.
    if (U32(p) == kEndOfDirectorySignature && at + kEndOfDirectorySize + U16(p + 20) == tailSize) {
      end = p;
      break;
    }
  }
  if (!end) {
    *problem = "the zip archive's end record is missing";
    return false;
  }
  uint16_t count = U16(end + 10);
  uint32_t size = U32(end + 12);
  uint32_t offset = U32(end + 16);
  uint64_t endOffset = fileSize - tailSize + static_cast<uint64_t>(end - tail.data());
  // A single-volume archive has zero disk numbers and equal entry counts, and its directory ends
  // right where the end record starts. That also limits size to the file's length before a buffer
  // of that size is allocated. The sum is made in 64 bits so that it cannot wrap.
  if (U16(end + 4) != 0 || U16(end + 6) != 0 || U16(end + 8) != count ||
      static_cast<uint64_t>(offset) + size != endOffset) {
    *problem = "the zip archive's end record does not match its central directory";
    return false;
  }
  std::vector<unsigned char> directory(size);
  if (size > 0 && !ReadAt(fd, offset, directory.data(), size)) {
    *problem = "the central directory cannot be read";
    return false;
  }
  size_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const unsigned char* p = directory.data() + at;
    // The bounds test stands first so that the signature is read only when the entry's fixed
    // portion lies inside the buffer.
    if (at + kDirectoryEntrySize > size || U32(p) != kDirectoryEntrySignature) {
      *problem = "the central directory is cut short";
      return false;
    }
    size_t nameLength = U16(p + 28), extraLength = U16(p + 30), commentLength = U16(p + 32);
    // An entry with a 10-byte name and neither extra field nor comment spans 46 + 10 = 56 bytes.
    size_t next = at + kDirectoryEntrySize + nameLength + extraLength + commentLength;
    if (next > size) {
      *problem = "the central directory is cut short";
      return false;
    }
    Entry entry;
    entry.name.assign(reinterpret_cast<const char*>(p + kDirectoryEntrySize), nameLength);
    entry.method = U16(p + 10);
    entry.crc = U32(p + 16);
    entry.compressedSize = U32(p + 20);
    entry.size = U32(p + 24);
    entry.localOffset = U32(p + 42);
    entries->push_back(entry);
    at = next;
  }
  if (at != size) {
    *problem = "the central directory holds more than its entries";
    return false;
  }
  *directoryStart = offset;
  return true;
}

// What one part holds at either end (and whole, when asked for).
struct PartText {
  std::string head;
  std::string tail;
  std::string whole;
};

// Called once per block of output, in order. The head fills up to 512 bytes and then stays; the
// tail takes the block and is trimmed from the front, so it holds the latest 512 bytes. The whole
// text stops growing at kMaxContentTypesSize, and bytes past that are dropped.
void Keep(PartText* text, const unsigned char* data, size_t n, bool keepWhole) {
  const char* bytes = reinterpret_cast<const char*>(data);
  size_t headRoom = kKeep - text->head.size();
  text->head.append(bytes, n < headRoom ? n : headRoom);
  text->tail.append(bytes, n);
  if (text->tail.size() > kKeep) text->tail.erase(0, text->tail.size() - kKeep);
  if (keepWhole && text->whole.size() < kMaxContentTypesSize) {
    size_t wholeRoom = kMaxContentTypesSize - text->whole.size();
    text->whole.append(bytes, n < wholeRoom ? n : wholeRoom);
  }
}

// Inflates the entry's data (which must lie before the central directory)
// and compares it with the sizes and CRC of the directory.
bool ReadPart(int fd, const Entry& entry, uint64_t directoryStart, bool keepWhole, PartText* text,
              std::string* problem) {
  unsigned char header[kLocalHeaderSize];
  if (entry.localOffset + kLocalHeaderSize > directoryStart ||
      !ReadAt(fd, entry.localOffset, header, sizeof header) || U32(header) != kLocalHeaderSignature) {
    *problem = "the local header of " + entry.name + " is missing";
    return false;
  }
  // The name and extra lengths come from the local header, not the directory, because the two
  // extra fields of one entry may differ in length.
  uint64_t dataStart = entry.localOffset + kLocalHeaderSize + U16(header + 26) + U16(header + 28);
  if (dataStart + entry.compressedSize > directoryStart) {
    *problem = "the data of " + entry.name + " runs into the central directory";
    return false;
  }
  if (entry.method != 0 && entry.method != Z_DEFLATED) {
    *problem = entry.name + " is stored in a way this reader does not know";
    return false;
  }

  z_stream z = {};
  // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
  // header or checksum.
  if (entry.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    *problem = "no memory to inflate " + entry.name;
    return false;
  }
  std::vector<unsigned char> in(kChunk), out(kChunk);
  uint64_t offset = dataStart, left = entry.compressedSize, size = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  // Stored data has no end marker, so it counts as ended from the start and is judged by size and
  // CRC alone. Deflated data must reach Z_STREAM_END.
  bool ended = entry.method == 0;
  bool ok = true;
  while (ok && left > 0) {
    size_t n = left < kChunk ? static_cast<size_t>(left) : kChunk;
    if (!ReadAt(fd, offset, in.data(), n)) {
      *problem = "the data of " + entry.name + " cannot be read";
      ok = false;
      break;
    }
    offset += n;
    left -= n;
    if (entry.method == 0) {
      crc = crc32(crc, in.data(), static_cast<uInt>(n));
      size += n;
      Keep(text, in.data(), n, keepWhole);
      continue;
    }
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    while (z.avail_in > 0 && !ended) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        *problem = "the data of " + entry.name + " does not inflate";
        ok = false;
        break;
      }
      size_t produced = out.size() - z.avail_out;
      crc = crc32(crc, out.data(), static_cast<uInt>(produced));
      size += produced;
      Keep(text, out.data(), produced, keepWhole);
      ended = rc == Z_STREAM_END;
    }
    // The stream must end exactly with the entry's last compressed byte; input remaining in this
    // block or still unread means that the directory's size is wrong.
    if (ok && ended && (z.avail_in > 0 || left > 0)) {
      *problem = "the data of " + entry.name + " ends before its compressed size";
      ok = false;
    }
  }
  // Errors inside the loop break out instead of returning, so that the inflate state is released
  // here in each case.
  if (entry.method == Z_DEFLATED) inflateEnd(&z);
  if (!ok) return false;
  if (!ended) {
    *problem = "the data of " + entry.name + " is cut short";
    return false;
  }
  if (size != entry.size || crc != entry.crc) {
    *problem = "the data of " + entry.name + " does not match its size and CRC";
    return false;
  }
  return true;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsXmlPart(const std::string& name) { return EndsWith(name, ".xml") || EndsWith(name, ".rels"); }

// The name of the root element: the first element after the declaration
// and any processing instructions or comments.
std::string RootName(const std::string& head) {
  size_t at = 0;
  for (;;) {
    at = head.find('<', at);
    if (at == std::string::npos || at + 1 >= head.size()) return std::string();
    if (head[at + 1] == '?') {
      at = head.find("?>", at);
    } else if (head.compare(at, 4, "<!--") == 0) {
      at = head.find("-->", at);
    } else {
      break;
    }
    if (at == std::string::npos) return std::string();
  }
  size_t end = head.find_first_of(" \t\r\n/>", at + 1);
  if (end == std::string::npos) return std::string();
  return head.substr(at + 1, end - at - 1);
}

// Takes the tail by value because it strips trailing white space, which may follow the end tag.
bool EndsWithEndTag(std::string tail, const std::string& root) {
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t' || tail.back() == '\r' || tail.back() == '\n'))
    tail.pop_back();
  return !root.empty() && EndsWith(tail, "</" + root + ">");
}

// The parts that the content types name: PartName="/xl/workbook.xml" is
// the entry xl/workbook.xml.
std::vector<std::string> NamedParts(const std::string& contentTypes) {
  std::vector<std::string> names;
  const std::string key = "PartName=\"/";
  // The search resumes at the start of the value just read. A value without its closing quote ends
  // the list.
  for (size_t at = contentTypes.find(key); at != std::string::npos; at = contentTypes.find(key, at)) {
    at += key.size();
    size_t end = contentTypes.find('"', at);
    if (end == std::string::npos) break;
    names.push_back(contentTypes.substr(at, end - at));
  }
  return names;
}

}  // namespace

PackageCheck CheckPackage(int fd) {
  PackageCheck check;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    check.problem = "the file cannot be examined";
    return check;
  }
  uint64_t directoryStart = 0;
  std::vector<Entry> entries;
  if (!ReadDirectory(fd, static_cast<uint64_t>(st.st_size), &directoryStart, &entries, &check.problem)) return check;

  std::string contentTypes;
  bool haveContentTypes = false;
  for (const Entry& entry : entries) {
    bool isContentTypes = entry.name == kContentTypes;
    PartText text;
    if (!ReadPart(fd, entry, directoryStart, isContentTypes, &text, &check.problem)) return check;
    // A part cut short by its writer can still have a matching size and CRC, since both describe
    // the cut data. Only the absent end tag shows the loss.
    if (IsXmlPart(entry.name) && !EndsWithEndTag(text.tail, RootName(text.head))) {
      check.problem = entry.name + " is cut short before the end of its root element";
      // The size is recorded for this kind of damage alone; the other failures leave it at 0.
      check.cutPartSize = entry.size;
      return check;
    }
    if (isContentTypes) {
      contentTypes = text.whole;
      haveContentTypes = true;
    }
  }
  if (!haveContentTypes) {
    check.problem = std::string(kContentTypes) + " is missing";
    return check;
  }
  // Runs after the loop because the content types may name parts that come later in the archive.
  // Names are compared exactly, including case.
  for (const std::string& name : NamedParts(contentTypes)) {
    bool found = false;
    for (const Entry& entry : entries) found = found || entry.name == name;
    if (!found) {
      check.problem = name + " is named in " + kContentTypes + " but missing";
      return check;
    }
  }
  check.whole = true;
  return check;
}

}  // namespace spreadsheet
