// CSharedStrings: the workbook's table of distinct cell texts (the
// shared-strings part), the one structure that grows with the data. Texts
// are kept once each, in the order they were first added, packed into
// blocks; an open-addressing table of indices finds them again.
//
// One thread, the owner, uses the object. A full block (any block before
// the last, as BlockAt gives it) never changes or moves again, so worker
// threads turn such blocks into XML (AppendBlockXml) while the owner goes
// on adding; everything else is the owner's alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spreadsheet {

class CSharedStrings {
 public:
  CSharedStrings() = default;
  CSharedStrings(const CSharedStrings&) = delete;
  CSharedStrings& operator=(const CSharedStrings&) = delete;

  // The index of the text (as CellTextUtf8 gives it), added when new.
  // std::bad_alloc when memory or the table's capacity runs out.
  uint32_t Add(const char* text, size_t length);
  // The same, for a text whose Hash the caller has already; with Prefetch
  // a caller with several texts to add asks for their slots first, so that
  // the table's memory is read for all of them at once.
  uint32_t Add(const char* text, size_t length, uint32_t hash);
  static uint32_t Hash(const char* text, size_t length);
  void Prefetch(uint32_t hash) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
  }
  uint32_t Unique() const { return static_cast<uint32_t>(m_positions.size()); }
  void Clear();

  // The texts are stored in blocks, filled one after the other; a block
  // before the last one never changes again, and its bytes stay where they
  // are while texts are added.
  struct Block {
    const char* data;
    size_t size;
  };
  size_t Blocks() const { return m_blocks.size(); }
  Block BlockAt(size_t block) const;
  // A block's texts, in index order, as the part's <si> elements.
  static void AppendBlockXml(Block block, std::string* out);

  // The part's text before and after its elements; `count` is the number
  // of text cells.
  static std::string PartHead(uint64_t count, uint32_t unique);
  static const char* PartTail() { return "</sst>"; }

 private:
  struct Text {
    const char* data;
    size_t length;
  };
  static Text Decode(const char* at);
  Text At(uint32_t position) const;
  void Grow();

  std::vector<std::unique_ptr<char[]>> m_blocks;
  size_t m_used = 0;                  // bytes used in the last block
  std::vector<uint32_t> m_blockSizes;  // bytes used in each full block
  // A slot of the table: the text's hash beside its index, so that a probe
  // reads the text only when the hashes agree, and growing the table reads
  // no text at all.
  struct Slot {
    uint32_t index;  // index + 1, 0 for a free slot
    uint32_t hash;
  };

  std::vector<uint32_t> m_positions;  // index -> block << kOffsetBits | offset
  std::vector<Slot> m_slots;
};

}  // namespace spreadsheet
