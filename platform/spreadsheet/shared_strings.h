// CSharedStrings: the workbook's table of distinct cell texts (the
// shared-strings part), the one structure that grows with the data. Each
// text is kept once, in the order it was first added, packed into an arena
// of blocks as its length and its bytes. The texts are found again through
// an open-addressing table of their indices, four bytes a slot, and every
// eighth text's position in the arena; with the table at most seven tenths
// full, a text costs its bytes, one length byte (up to 127 bytes) and about
// 6 to 12 bytes beside them.
//
// Threads: one thread (the owner) adds and calls everything else. A block
// before the last one is full: its bytes never change again and stay where
// they are until Clear, so the owner may hand a full block (BlockAt) to
// other threads, which run AppendBlockXml on it while the owner goes on
// adding. Adding writes only into the last block, the table and the
// positions, which nobody else reads; the owner calls Clear only once those
// threads are done with its blocks.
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
  // std::bad_alloc when memory or the table's capacity (kMaxTexts) runs
  // out; the table is then as it was before the call.
  uint32_t Add(const char* text, size_t length);
  // The same, for a text whose Hash the caller has already; with Prefetch
  // a caller with several texts to add asks for their slots first, so that
  // the table's memory is read for all of them at once.
  uint32_t Add(const char* text, size_t length, uint32_t hash);
  static uint32_t Hash(const char* text, size_t length);
  void Prefetch(uint32_t hash) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
  }
  uint32_t Unique() const { return m_count; }
  void Clear();
  // The bytes the table holds: its blocks, its slots, its positions.
  size_t BytesHeld() const;

  // Distinct texts a table holds at most (a slot keeps the index in its low
  // 26 bits).
  static const uint32_t kMaxTexts = (uint32_t(1) << 26) - 2;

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
  // The text of an index: from the nearest position kept before it, on
  // over the texts in between.
  Text At(uint32_t index) const;
  // The table twice as large (or the first one), filled by reading the
  // arena in order: the table keeps no hashes.
  void Grow();
  // Puts an index into `slots` (a free slot is sure to be found).
  static void Place(std::vector<uint32_t>* slots, uint32_t hash, uint32_t index);

  std::vector<std::unique_ptr<char[]>> m_blocks;
  size_t m_used = 0;                  // bytes used in the last block
  std::vector<uint32_t> m_blockSizes;  // bytes used in each full block
  uint32_t m_count = 0;               // texts held
  // The position (block << kOffsetBits | offset) of texts 0, 8, 16, ...
  std::vector<uint32_t> m_positions;
  // A slot holds 0 when free, else the top 6 bits of its text's hash above
  // the text's index + 1, so that a probe reads a text only when those bits
  // agree (one in 64 of the others).
  std::vector<uint32_t> m_slots;
};

}  // namespace spreadsheet
