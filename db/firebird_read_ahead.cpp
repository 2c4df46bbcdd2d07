#include "db/firebird_read_ahead.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "db/database_activity.h"
#include "db/firebird_client.h"
#include "db/firebird_sqlda.h"
#include "db/firebird_values.h"

namespace {

// Rows fetched ahead at most: kChunks chunks of up to kChunkRows rows, and
// a chunk holds no more than about kChunkBytes (a wide row fills one alone).
const int kChunks = 4;
const int kChunkRows = 256;
const size_t kChunkBytes = 256 * 1024;

const char kNoMemoryForError[] = "Not enough memory for the reason the server gave";

// Where one column's value and NULL indicator lie in a row's bytes.
struct ColumnPlace {
  size_t value = 0;
  size_t length = 0;
  size_t indicator = 0;
  bool nullable = false;
};

size_t Aligned(size_t offset) { return (offset + 7) & ~static_cast<size_t>(7); }

struct Chunk {
  std::vector<char> rows;
  int count = 0;
  bool end = false;
  bool failed = false;
  // The reason could not be had: the fetching thread has no memory.
  bool noMemoryForError = false;
  CString error;
};

// Chunks waiting their turn, first in first out. Nothing in it allocates:
// once started, neither thread allocates for a row, so that no failure of
// memory ends the fetching thread (the process with it) or comes out of a
// fetch.
class ChunkQueue {
 public:
  bool Empty() const { return m_count == 0; }
  void Push(Chunk* chunk) { m_chunks[(m_first + m_count++) % kChunks] = chunk; }
  Chunk* Pop() {
    Chunk* chunk = m_chunks[m_first];
    m_first = (m_first + 1) % kChunks;
    --m_count;
    return chunk;
  }

 private:
  Chunk* m_chunks[kChunks] = {};
  int m_first = 0;
  int m_count = 0;
};

}  // namespace

struct CFireBirdReadAhead::Impl {
  FirebirdHandle statement = 0;
  std::recursive_mutex* clientCalls = nullptr;
  StatusText statusText;
  std::vector<ColumnPlace> places;
  size_t rowBytes = 0;
  int chunkRows = 1;
  // The thread's own area: the caller's descriptors, its buffers in `row`.
  XSQLDA* area = nullptr;
  std::vector<char> row;
  std::vector<std::unique_ptr<Chunk>> chunks;

  std::mutex mutex;
  std::condition_variable chunkFree;
  std::condition_variable chunkReady;
  ChunkQueue free;
  ChunkQueue ready;
  std::atomic<bool> stopping{false};
  std::thread thread;

  // The caller's side: the chunk it reads and its next row there.
  Chunk* current = nullptr;
  int next = 0;

  ~Impl() { std::free(area); }

  void Run() {
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        chunkFree.wait(lock, [this] { return stopping.load() || !free.Empty(); });
        if (stopping.load()) return;
        chunk = free.Pop();
      }
      Fill(*chunk);
      {
        std::lock_guard<std::mutex> lock(mutex);
        ready.Push(chunk);
      }
      chunkReady.notify_one();
      if (chunk->end) return;
    }
  }

  void Fill(Chunk& chunk) {
    chunk.count = 0;
    chunk.end = chunk.failed = chunk.noMemoryForError = false;
    chunk.error.Empty();
    while (chunk.count < chunkRows && !stopping.load(std::memory_order_relaxed)) {
      ISC_STATUS_ARRAY status;
      std::unique_lock<std::recursive_mutex> calls(*clientCalls);
      const ISC_STATUS result = FirebirdCalls().isc_dsql_fetch(status, &statement, SQLDA_VERSION1, area);
      NoteDatabaseAnswer();
      if (result == 0) {
        calls.unlock();
        std::memcpy(chunk.rows.data() + static_cast<size_t>(chunk.count) * rowBytes, row.data(), rowBytes);
        ++chunk.count;
        continue;
      }
      chunk.end = true;
      if (result != 100) {
        chunk.failed = true;
        try {
          chunk.error = statusText(status);
        } catch (const std::bad_alloc&) {
          chunk.noMemoryForError = true;
        }
      }
      return;
    }
  }
};

CFireBirdReadAhead::CFireBirdReadAhead(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<CFireBirdReadAhead> CFireBirdReadAhead::Start(FirebirdHandle statement, CFireBirdSqlda& columns,
                                                              std::recursive_mutex* clientCalls,
                                                              StatusText statusText) {
  XSQLDA* source = static_cast<XSQLDA*>(columns.Get());
  if (!source || source->sqld <= 0 || source->sqld > source->sqln) return nullptr;
  try {
    std::unique_ptr<Impl> impl(new Impl);
    impl->statement = statement;
    impl->clientCalls = clientCalls;
    impl->statusText = std::move(statusText);
    const int count = source->sqld;

    // The buffers as FurnishColumn gave them: text with its two zero bytes
    // behind it, every other type its own length.
    size_t offset = 0;
    impl->places.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const XSQLVAR& var = source->sqlvar[i];
      ColumnPlace& place = impl->places[static_cast<size_t>(i)];
      place.value = offset;
      place.length = static_cast<size_t>(var.sqllen > 0 ? var.sqllen : 0) + (BaseType(var) == SQL_TEXT ? 2 : 0);
      offset = Aligned(offset + std::max<size_t>(place.length, 1));
      place.nullable = var.sqlind != nullptr;
    }
    for (ColumnPlace& place : impl->places) {
      if (!place.nullable) continue;
      place.indicator = offset;
      offset = Aligned(offset + sizeof(ISC_SHORT));
    }
    impl->rowBytes = offset;
    impl->chunkRows = static_cast<int>(std::clamp<size_t>(kChunkBytes / offset, 1, kChunkRows));

    impl->area = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(source->sqln)));
    if (!impl->area) return nullptr;
    std::memcpy(impl->area, source, XSQLDA_LENGTH(source->sqln));
    impl->row.assign(impl->rowBytes, 0);
    for (int i = 0; i < count; ++i) {
      XSQLVAR& var = impl->area->sqlvar[i];
      const ColumnPlace& place = impl->places[static_cast<size_t>(i)];
      var.sqldata = impl->row.data() + place.value;
      var.sqlind = place.nullable ? reinterpret_cast<ISC_SHORT*>(impl->row.data() + place.indicator) : nullptr;
    }
    for (int i = 0; i < kChunks; ++i) {
      impl->chunks.push_back(std::make_unique<Chunk>());
      impl->chunks.back()->rows.resize(impl->rowBytes * static_cast<size_t>(impl->chunkRows));
      impl->free.Push(impl->chunks.back().get());
    }
    // The thread last: whatever fails before it leaves no thread behind.
    Impl* running = impl.get();
    std::unique_ptr<CFireBirdReadAhead> readAhead(new CFireBirdReadAhead(std::move(impl)));
    running->thread = std::thread([running] { running->Run(); });
    return readAhead;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::system_error&) {
    return nullptr;
  }
}

CFireBirdReadAhead::~CFireBirdReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->stopping.store(true);
  }
  m_impl->chunkFree.notify_all();
  if (m_impl->thread.joinable()) m_impl->thread.join();
}

CFireBirdReadAhead::Next CFireBirdReadAhead::Take(CFireBirdSqlda& columns, CString& error) {
  Impl& impl = *m_impl;
  for (;;) {
    Chunk* chunk = impl.current;
    if (chunk && impl.next < chunk->count) {
      const char* row = chunk->rows.data() + static_cast<size_t>(impl.next) * impl.rowBytes;
      ++impl.next;
      for (size_t i = 0; i < impl.places.size(); ++i) {
        XSQLVAR& var = *static_cast<XSQLVAR*>(columns.Var(static_cast<int>(i)));
        const ColumnPlace& place = impl.places[i];
        std::memcpy(var.sqldata, row + place.value, place.length);
        if (place.nullable) std::memcpy(var.sqlind, row + place.indicator, sizeof(ISC_SHORT));
      }
      return Next::Row;
    }
    if (chunk && chunk->end) {
      if (!chunk->failed) return Next::End;
      if (chunk->noMemoryForError)
        error = kNoMemoryForError;
      else
        error = chunk->error;
      return Next::Failed;
    }
    std::unique_lock<std::mutex> lock(impl.mutex);
    if (chunk) {
      impl.free.Push(chunk);
      impl.chunkFree.notify_one();
    }
    impl.chunkReady.wait(lock, [&impl] { return !impl.ready.Empty(); });
    impl.current = impl.ready.Pop();
    impl.next = 0;
  }
}
