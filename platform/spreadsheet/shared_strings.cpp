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

}  // namespace

void CSharedStrings::Clear() {
  m_blocks.clear();
  m_blockSizes.clear();
  m_used = 0;
  std::vector<uint32_t>().swap(m_positions);
  std::vector<Slot>().swap(m_slots);
}

// Each text is stored as its length (7 bits a byte, low first) and its bytes.
CSharedStrings::Text CSharedStrings::At(uint32_t position) const {
  return Decode(m_blocks[position >> kOffsetBits].get() + (position & (kBlockSize - 1)));
}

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

void CSharedStrings::Grow() {
  std::vector<Slot> slots(m_slots.empty() ? kFirstSlots : m_slots.size() * 2, Slot{0, 0});
  size_t mask = slots.size() - 1;
  for (const Slot& slot : m_slots) {
    if (slot.index == 0) continue;
    size_t at = slot.hash & mask;
    while (slots[at].index != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  m_slots.swap(slots);
}

uint32_t CSharedStrings::Hash(const char* text, size_t length) {
  size_t h = std::hash<std::string_view>()(std::string_view(text, length));
  return static_cast<uint32_t>(h ^ (h >> 32));
}

uint32_t CSharedStrings::Add(const char* text, size_t length) { return Add(text, length, Hash(text, length)); }

uint32_t CSharedStrings::Add(const char* text, size_t length, uint32_t hash) {
  // At most seven tenths of the slots in use keeps the probes short.
  if ((m_positions.size() + 1) * 10 > m_slots.size() * 7) Grow();
  size_t mask = m_slots.size() - 1;
  size_t at = hash & mask;
  for (; m_slots[at].index != 0; at = (at + 1) & mask) {
    const Slot& slot = m_slots[at];
    if (slot.hash != hash) continue;
    Text t = At(m_positions[slot.index - 1]);
    if (t.length == length && std::memcmp(t.data, text, length) == 0) return slot.index - 1;
  }
  if (m_positions.size() >= 0xFFFFFFFEu) throw std::bad_alloc();

  // Every allocation first, so that a failed one leaves the table as it
  // was: room for the position, and a new block when the text does not fit.
  if (m_positions.size() == m_positions.capacity())
    m_positions.reserve(m_positions.empty() ? kFirstSlots : m_positions.size() * 2);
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
  m_positions.push_back(position);
  m_slots[at] = Slot{static_cast<uint32_t>(m_positions.size()), hash};
  return static_cast<uint32_t>(m_positions.size() - 1);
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
