// The pieces of the streaming writer on their own: chunks deflated apart
// that join into one stream, the shared-strings table, the spool, the zip
// container with zip64 records.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/spreadsheet/deflate_chunks.h"
#include "platform/spreadsheet/shared_strings.h"
#include "platform/spreadsheet/spool.h"
#include "platform/spreadsheet/zip_writer.h"
#include "platform/win32/file_replace.h"
#include "tests/spreadsheet/server_session.h"
#include "tests/spreadsheet/workbook_reader.h"
#include "tests/win32/in_child.h"

using namespace spreadsheet;

namespace {

std::string Inflate(const std::string& data, bool* ended) {
  z_stream z = {};
  // Negative window bits mean raw deflate without the zlib header and checksum, the form in which
  // a zip entry holds its data.
  EXPECT_EQ(Z_OK, inflateInit2(&z, -MAX_WBITS));
  std::string out;
  char buffer[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  // Runs until the stream ends or fails. Input that stops before a final block gives Z_BUF_ERROR,
  // so `ended` stays false; it is also false when bytes are left over after the end.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  *ended = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return out;
}

uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(DeflateWorkersTest, ChunksTakenInOrderJoinIntoOneStream) {
  // Chunks of every kind of size, the empty one included, and more of them
  // than the workers hold at once.
  std::vector<std::string> raws;
  for (int i = 0; i < 40; ++i) {
    std::string raw;
    // The multiplication scatters the sizes: 0 cells for i = 0, 2919 for i = 1, 838 for i = 2.
    for (int k = 0; k < (i * 7919) % 5000; ++k) raw += "<c r=\"A" + std::to_string(i * 1000 + k) + "\"><v>" + std::to_string(k * i) + "</v></c>";
    raws.push_back(raw);
  }
  // The first chunk is already empty; this puts another empty one in the middle of the stream.
  raws[5].clear();
  CDeflateWorkers workers;
  std::string joined, whole;
  uint32_t crc = 0;
  std::vector<DeflatedChunk> chunks;
  for (size_t i = 0; i < raws.size(); ++i) {
    const std::string* raw = &raws[i];
    // The lambda copies the pointer, not the text, and may run after this pass of the loop is
    // over. So `raws` is filled beforehand and left alone until every chunk is taken. Only the
    // last chunk ends the stream; an earlier end would make Inflate stop there.
    workers.Submit([raw](std::string* out) { *out += *raw; },
                   i + 1 == raws.size() ? ChunkEnd::StreamEnd : ChunkEnd::ByteBoundary, static_cast<int>(i));
    DeflatedChunk chunk;
    while (workers.Pending() > workers.Capacity() && workers.TakeOldest(&chunk, true)) chunks.push_back(std::move(chunk));
  }
  DeflatedChunk chunk;
  while (workers.TakeOldest(&chunk, true)) chunks.push_back(std::move(chunk));
  ASSERT_EQ(raws.size(), chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i) {
    // The tag is the index given at Submit, so this shows that chunks come back in the order they
    // went in.
    EXPECT_EQ(static_cast<int>(i), chunks[i].tag);
    EXPECT_FALSE(chunks[i].failed);
    EXPECT_EQ(raws[i].size(), chunks[i].size);
    EXPECT_EQ(Crc(raws[i]), chunks[i].crc);
    joined += chunks[i].data;
    whole += raws[i];
    // Joins the checksums from each chunk's CRC and raw length alone, without reading the text
    // again; the first chunk has nothing before it to join with.
    crc = i == 0 ? chunks[i].crc
                 : static_cast<uint32_t>(crc32_combine64(crc, chunks[i].crc, static_cast<z_off64_t>(chunks[i].size)));
  }
  bool ended = false;
  EXPECT_TRUE(Inflate(joined, &ended) == whole);
  EXPECT_TRUE(ended);
  EXPECT_EQ(Crc(whole), crc);
}

TEST(SharedStringsTest, KeepsEachTextOnceInTheOrderFirstAdded) {
  CSharedStrings strings;
  const struct {
    std::string text;
    uint32_t index;
  } cases[] = {{"Поставщик", 0}, {"", 1}, {"a", 2}, {"Поставщик", 0}, {"a ", 3}, {"", 1}, {"a", 2}, {"<&>", 4}};
  for (const auto& c : cases) EXPECT_EQ(c.index, strings.Add(c.text.data(), c.text.size())) << c.text;
  EXPECT_EQ(5u, strings.Unique());
  std::string xml;
  for (size_t b = 0; b < strings.Blocks(); ++b) CSharedStrings::AppendBlockXml(strings.BlockAt(b), &xml);
  // Only the text with a space at its edge carries xml:space.
  EXPECT_EQ("<si><t>Поставщик</t></si><si><t></t></si><si><t>a</t></si><si><t xml:space=\"preserve\">a </t></si>"
            "<si><t>&lt;&amp;&gt;</t></si>",
            xml);
}

TEST(SharedStringsTest, ManyTextsAcrossBlocksAndTableGrowth) {
  CSharedStrings strings;
  std::string expected;
  const uint32_t kTexts = 60000;
  for (uint32_t i = 0; i < kTexts; ++i) {
    std::string text = "Оплата по счёту №" + std::to_string(i);
    ASSERT_EQ(i, strings.Add(text.data(), text.size()));
    expected += "<si><t>" + text + "</t></si>";
  }
  std::string longText(200000, 'x');  // does not fit the rest of a block
  ASSERT_EQ(kTexts, strings.Add(longText.data(), longText.size()));
  expected += "<si><t>" + longText + "</t></si>";
  // Every one found again, those whose neighbours lie in the block before
  // theirs included.
  for (uint32_t i = 0; i < kTexts; ++i) {
    std::string text = "Оплата по счёту №" + std::to_string(i);
    ASSERT_EQ(i, strings.Add(text.data(), text.size()));
  }
  EXPECT_EQ(kTexts, strings.Add(longText.data(), longText.size()));
  // The second pass added nothing: 60000 short texts and the long one.
  EXPECT_EQ(kTexts + 1, strings.Unique());
  // Guards the test itself: with a single block, the lookups across blocks would not be exercised.
  ASSERT_GT(strings.Blocks(), 1u);
  std::string xml;
  for (size_t b = 0; b < strings.Blocks(); ++b) CSharedStrings::AppendBlockXml(strings.BlockAt(b), &xml);
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of XML.
  EXPECT_TRUE(xml == expected);
}

TEST(SpoolTest, GivesBackWhatItWasGivenInMemoryAndBeyond) {
  CSpool spool;
  std::string expected;
  for (int i = 0; i < 600; ++i) {
    // Lengths run from 10000 to 10599 and the letter changes with each piece, so a lost or swapped
    // piece shows. Together they make 6,179,700 bytes.
    std::string piece(10000 + i, static_cast<char>('a' + i % 26));
    ASSERT_EQ(0, spool.Append(piece));
    expected += piece;
  }
  EXPECT_EQ(expected.size(), spool.Size());
  std::string read;
  EXPECT_EQ(0, spool.ReadAll([&read](const char* p, size_t n) {
    read.append(p, n);
    return true;
  }));
  EXPECT_TRUE(read == expected);
}

// Without a spool folder and without $HOME (a dialog started with an empty
// environment from the shop's folder), the spool's file goes to the home
// folder of the password database, never into the working folder.
TEST(SpoolTest, WithoutHomeTheSpoolStaysOutOfTheWorkingFolder) {
  // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
  char pattern[] = "/tmp/brevan-spool-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string work = pattern;
  // The environment and the working folder belong to the whole process, so they are changed in a
  // child and the other tests keep theirs.
  std::string answer = RunInChild([&] {
    if (unsetenv("HOME") != 0 || chdir(work.c_str()) != 0) return std::string("setup failed");
    CSpool spool;
    // The search below needs a spool that already has its file open, hence 5 MiB, and `spool` must
    // still be alive while it runs.
    if (spool.Append(std::string(size_t(5) << 20, 'x')) != 0) return std::string("append failed");
    std::string spools;
    // Linux shows an open file that has been unlinked as its old path plus "(deleted)", which
    // tells where it was created. Descriptors 0 to 2 are the standard streams. readlink adds no
    // terminator, so the length it returns is used.
    for (int fd = 3; fd < 1024; ++fd) {
      char target[4096];
      ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, static_cast<size_t>(n)).find("(deleted)") != std::string::npos)
        spools += std::string(target, static_cast<size_t>(n)) + ";";
    }
    return spools;
  });
  rmdir(work.c_str());
  // An empty answer would mean that no unlinked file was found, and the check after it would pass
  // without proving anything.
  EXPECT_NE("", answer);
  EXPECT_EQ(std::string::npos, answer.find(work + "/")) << answer;
}

TEST(ZipWriterTest, EntriesReadBackWithAndWithoutZip64Records) {
  REQUIRE_WORKBOOK_READER();
  CScratchFolder folder;
  for (Zip64Records zip64 : {Zip64Records::WhenNeeded, Zip64Records::Always}) {
    std::string path = folder.File(zip64 == Zip64Records::Always ? "zip64.zip" : "zip32.zip");
    const struct {
      const char* name;
      std::string text;
    } entries[] = {{"a.xml", "<a>первая часть</a>"}, {"empty.xml", ""}, {"dir/b.xml", std::string(100000, 'b')}};
    CFileReplacement file;
    ASSERT_TRUE(file.Create(path, ExistingFile::Replace));
    CZipWriter zip(&file, zip64);
    for (const auto& e : entries) {
      DeflatedChunk chunk;
      ASSERT_TRUE(DeflateChunk(e.text, ChunkEnd::StreamEnd, &chunk));
      // The entry is announced with its CRC and both sizes, compressed first and raw second, so
      // the text is deflated before the entry begins.
      ASSERT_TRUE(zip.BeginEntry(e.name, chunk.crc, chunk.data.size(), chunk.size));
      ASSERT_TRUE(zip.WriteData(chunk.data.data(), chunk.data.size()));
    }
    // Finish follows the last entry, since a zip's central directory lists them all, and comes
    // before Commit. The file is read back only after that.
    ASSERT_TRUE(zip.Finish());
    ASSERT_TRUE(file.Commit());
    for (const auto& e : entries) {
      std::string text;
      ASSERT_TRUE(ReadWorkbookPart(path, e.name, &text)) << e.name << ": " << text;
      EXPECT_TRUE(text == e.text) << e.name;
    }
  }
}

}  // namespace
