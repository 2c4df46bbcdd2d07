// CDeflateWorkers: worker threads that make the raw text of a part's chunks
// and deflate each on its own, so that the chunks, taken in the order they
// were submitted, join into one deflate stream: every chunk but the last
// ends on a byte boundary with an empty stored block (Z_SYNC_FLUSH), the
// last one ends the stream (Z_FINISH). Each chunk's CRC-32 and raw size come
// with it, to be joined with crc32_combine.
//
// Threads. The workers are made by Submit, one more for each chunk queued
// while there are fewer than the cores less one (at most 8); they belong
// to this object, whose destructor stops and joins them, so none outlives
// the part being written. One thread (the owner: the thread that writes
// the cells) submits and takes; the produce functions run on the workers
// and must only read what the owner leaves alone until the chunk is taken
// (the shared strings' full blocks, shared_strings.h; a batch of rows
// handed over whole). Where no worker thread can be started, the owner
// does the work itself when it takes a chunk. The other threads of the
// program: a Firebird cursor's read-ahead (db/firebird_read_ahead.h) and
// the command line's watching thread (app/export_watchdog.h); neither
// touches the workbook.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spreadsheet {

class CDeflater;

enum class ChunkEnd { ByteBoundary, StreamEnd };

struct DeflatedChunk {
  std::string data;   // deflated
  uint32_t crc = 0;   // of the raw text
  uint64_t size = 0;  // of the raw text
  bool failed = false;  // out of memory on the worker
  int tag = 0;          // as submitted: which stream the chunk belongs to
};

// Deflates one chunk on the calling thread.
bool DeflateChunk(const std::string& raw, ChunkEnd end, DeflatedChunk* out);

class CDeflateWorkers {
 public:
  // Produce functions append the chunk's raw text to their string.
  using Produce = std::function<void(std::string* raw)>;

  CDeflateWorkers();
  ~CDeflateWorkers();  // waits for the workers
  CDeflateWorkers(const CDeflateWorkers&) = delete;
  CDeflateWorkers& operator=(const CDeflateWorkers&) = delete;

  // Queues a chunk; when it throws, nothing was queued.
  void Submit(Produce produce, ChunkEnd end, int tag);
  // Chunks submitted and not taken yet.
  size_t Pending() const { return m_jobs.size(); }
  // More than this many pending chunks only wait for the workers.
  size_t Capacity() const { return m_threadCount + 2; }
  // The oldest pending chunk: waits for it; with `wait` false, FALSE when
  // it is not done yet.
  bool TakeOldest(DeflatedChunk* out, bool wait);
  // The same in two steps, for a taker that may fail to store the chunk:
  // the chunk stays pending until DropOldest. Null as TakeOldest is FALSE.
  DeflatedChunk* Oldest(bool wait);
  void DropOldest();

 private:
  struct Job {
    Produce produce;
    ChunkEnd end;
    DeflatedChunk result;
    bool done = false;
  };
  void Work();
  // Makes and deflates the chunk, on whichever thread calls it.
  void Run(Job& job, CDeflater* deflater, std::string* raw);
  // The owner, without workers: runs the oldest chunk not started.
  void RunQueuedHere();

  size_t m_threadCount;
  std::vector<std::thread> m_threads;
  std::deque<std::shared_ptr<Job>> m_jobs;  // the owner's: submitted, not taken
  std::mutex m_mutex;
  std::condition_variable m_wake;  // a job to run, or stop
  std::condition_variable m_done;  // a job done
  std::deque<std::shared_ptr<Job>> m_queue;  // not started
  bool m_stop = false;
  std::unique_ptr<CDeflater> m_ownDeflater;  // the owner's, made when no worker runs
  std::string m_ownRaw;
};

}  // namespace spreadsheet
