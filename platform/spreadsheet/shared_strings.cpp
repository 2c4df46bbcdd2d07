#include "platform/spreadsheet/shared_strings.h"

#include <cstring>
#include <functional>
#include <new>
#include <string_view>

#include "platform/spreadsheet/utf8_text.h"

namespace spreadsheet {

namespace {

// A block holds the longest cell text with every unit escaped (32767 x 7
// bytes) many times over; a position is a block number and an offset.
const int kOffsetBits = 20;
const size_t kBlockSize = size_t(1) << kOffsetBits;
const size_t kMaxBlocks = size_t(1) << (32 - kOffsetBits);
const size_t kFirstSlots = 1 << 12;
// Every kPositionEvery-th text's position is kept; finding a text reads
// the lengths of at most kPositionEvery - 1 texts before it.
const int kPositionShift = 3;
const uint32_t kPositionEvery = uint32_t(1) << kPositionShift;
const int kIndexBits = 26;
const uint32_t kIndexMask = (uint32_t(1) << kIndexBits) - 1;

uint32_t TagOf(uint32_t hash) { return hash & ~kIndexMask; }

}  // namespace

void CSharedStrings::Clear() {
  m_blocks.clear();
  m_blockSizes.clear();
  m_used = 0;
  m_count = 0;
  std::vector<uint32_t>().swap(m_positions);
  std::vector<uint32_t>().swap(m_slots);
}

size_t CSharedStrings::BytesHeld() const {
  return m_blocks.size() * kBlockSize + (m_positions.capacity() + m_slots.capacity() + m_blockSizes.capacity()) * 4 +
         m_blocks.capacity() * sizeof(m_blocks[0]);
}

// Each text is stored as its length (7 bits a byte, low first) and its bytes.
CSharedStrings::Text CSharedStrings::Decode(const char* at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    unsigned char b = *p++;
    length |= static_cast<size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return Text{reinterpret_cast<const char*>(p), length};
}

CSharedStrings::Text CSharedStrings::At(uint32_t index) const {
  uint32_t position = m_positions[index >> kPositionShift];
  size_t block = position >> kOffsetBits;
  const char* at = m_blocks[block].get() + (position & (kBlockSize - 1));
  Text t = Decode(at);
  for (uint32_t skip = index & (kPositionEvery - 1); skip > 0; --skip) {
    // The texts of a block lie one after another; a full block's last text
    // is followed by the next block's first.
    at = t.data + t.length;
    if (block + 1 < m_blocks.size() && at == m_blocks[block].get() + m_blockSizes[block])
      at = m_blocks[++block].get();
    t = Decode(at);
  }
  return t;
}

void CSharedStrings::Place(std::vector<uint32_t>* slots, uint32_t hash, uint32_t index) {
  size_t mask = slots->size() - 1;
  size_t at = hash & mask;
  while ((*slots)[at] != 0) at = (at + 1) & mask;
  (*slots)[at] = TagOf(hash) | (index + 1);
}

void CSharedStrings::Grow() {
  std::vector<uint32_t> slots(m_slots.empty() ? kFirstSlots : m_slots.size() * 2, 0);
  uint32_t index = 0;
  for (size_t b = 0; b < m_blocks.size(); ++b) {
    const char* at = m_blocks[b].get();
    const char* end = at + (b + 1 == m_blocks.size() ? m_used : m_blockSizes[b]);
    while (at < end) {
      Text t = Decode(at);
      Place(&slots, Hash(t.data, t.length), index++);
      at = t.data + t.length;
    }
  }
  m_slots.swap(slots);
}

uint32_t CSharedStrings::Hash(const char* text, size_t length) {
  // Widened first: on a 32-bit system the hash has no upper half to fold in.
  const uint64_t h = std::hash<std::string_view>()(std::string_view(text, length));
  return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t CSharedStrings::Add(const char* text, size_t length) { return Add(text, length, Hash(text, length)); }

uint32_t CSharedStrings::Add(const char* text, size_t length, uint32_t hash) {
  // At most seven tenths of the slots in use keeps the probes short.
  if ((static_cast<size_t>(m_count) + 1) * 10 > m_slots.size() * 7) Grow();
  size_t mask = m_slots.size() - 1;
  size_t at = hash & mask;
  const uint32_t tag = TagOf(hash);
  for (; m_slots[at] != 0; at = (at + 1) & mask) {
    uint32_t slot = m_slots[at];
    if (TagOf(slot) != tag) continue;
    uint32_t index = (slot & kIndexMask) - 1;
    Text t = At(index);
    if (t.length == length && std::memcmp(t.data, text, length) == 0) return index;
  }
  if (m_count >= kMaxTexts) throw std::bad_alloc();

  // Every allocation first, so that a failed one leaves the table as it
  // was: room for a position, and a new block when the text does not fit.
  bool keepsPosition = (m_count & (kPositionEvery - 1)) == 0;
  if (keepsPosition && m_positions.size() == m_positions.capacity())
    m_positions.reserve(m_positions.empty() ? kFirstSlots / kPositionEvery : m_positions.size() * 2);
  size_t needed = length + 5;
  if (m_blocks.empty() || m_used + needed > kBlockSize) {
    if (m_blocks.size() >= kMaxBlocks) throw std::bad_alloc();
    m_blockSizes.reserve(m_blocks.size() + 1);
    m_blocks.reserve(m_blocks.size() + 1);
    std::unique_ptr<char[]> block(new char[kBlockSize]);
    if (!m_blocks.empty()) m_blockSizes.push_back(static_cast<uint32_t>(m_used));
    m_blocks.push_back(std::move(block));
    m_used = 0;
  }
  uint32_t position = static_cast<uint32_t>(((m_blocks.size() - 1) << kOffsetBits) | m_used);
  unsigned char* p = reinterpret_cast<unsigned char*>(m_blocks.back().get()) + m_used;
  size_t n = length;
  do {
    unsigned char b = n & 0x7F;
    n >>= 7;
    *p++ = static_cast<unsigned char>(n ? b | 0x80 : b);
  } while (n);
  std::memcpy(p, text, length);
  m_used = static_cast<size_t>(p + length - reinterpret_cast<unsigned char*>(m_blocks.back().get()));
  if (keepsPosition) m_positions.push_back(position);
  m_slots[at] = tag | (m_count + 1);
  return m_count++;
}

CSharedStrings::Block CSharedStrings::BlockAt(size_t block) const {
  size_t size = block + 1 == m_blocks.size() ? m_used : m_blockSizes[block];
  return Block{m_blocks[block].get(), size};
}

void CSharedStrings::AppendBlockXml(Block block, std::string* out) {
  // A block's texts lie one after another from its start.
  const char* at = block.data;
  const char* end = block.data + block.size;
  while (at < end) {
    Text t = Decode(at);
    if (HasOuterSpace(t.data, t.length))
      out->append("<si><t xml:space=\"preserve\">");
    else
      out->append("<si><t>");
    AppendXmlText(t.data, t.length, out);
    out->append("</t></si>");
    at = t.data + t.length;
  }
}

std::string CSharedStrings::PartHead(uint64_t count, uint32_t unique) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
         std::to_string(count) + "\" uniqueCount=\"" + std::to_string(unique) + "\">";
}

}  // namespace spreadsheet
