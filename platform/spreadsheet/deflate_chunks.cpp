#include "platform/spreadsheet/deflate_chunks.h"

#include <new>
#include <system_error>

#include <zlib.h>

namespace spreadsheet {

namespace {

// Most of a report compresses as well at zlib's default level as at any
// higher one; lower levels make the file noticeably larger.
const int kLevel = Z_DEFAULT_COMPRESSION;
const size_t kMaxThreads = 8;

}  // namespace

// A deflate stream per worker thread, reset for every chunk.
class CDeflater {
 public:
  CDeflater() {
    m_ok = deflateInit2(&m_z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~CDeflater() {
    if (m_ok) deflateEnd(&m_z);
  }
  bool Deflate(const std::string& raw, ChunkEnd end, DeflatedChunk* out) {
    out->crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(raw.data()),
                                           static_cast<uInt>(raw.size())));
    out->size = raw.size();
    if (!m_ok || deflateReset(&m_z) != Z_OK) return false;
    // Room for the whole result in one go, with the flush's empty block.
    std::string& data = out->data;
    data.resize(deflateBound(&m_z, static_cast<uLong>(raw.size())) + 16);
    m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    m_z.avail_in = static_cast<uInt>(raw.size());
    m_z.next_out = reinterpret_cast<Bytef*>(&data[0]);
    m_z.avail_out = static_cast<uInt>(data.size());
    int flush = end == ChunkEnd::StreamEnd ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      int rc = deflate(&m_z, flush);
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
      if (flush == Z_SYNC_FLUSH && m_z.avail_in == 0 && m_z.avail_out > 0) break;
      size_t used = data.size() - m_z.avail_out;
      data.resize(data.size() * 2);
      m_z.next_out = reinterpret_cast<Bytef*>(&data[used]);
      m_z.avail_out = static_cast<uInt>(data.size() - used);
    }
    data.resize(data.size() - m_z.avail_out);
    return true;
  }

 private:
  z_stream m_z = {};
  bool m_ok = false;
};


bool DeflateChunk(const std::string& raw, ChunkEnd end, DeflatedChunk* out) {
  CDeflater deflater;
  return deflater.Deflate(raw, end, out);
}

CDeflateWorkers::CDeflateWorkers() {
  size_t cores = std::thread::hardware_concurrency();
  // One core stays with the thread that fills the cells.
  m_threadCount = cores > 2 ? cores - 1 : 1;
  if (m_threadCount > kMaxThreads) m_threadCount = kMaxThreads;
}

CDeflateWorkers::~CDeflateWorkers() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void CDeflateWorkers::Run(Job& job, CDeflater* deflater, std::string* raw) {
  bool ok = true;
  try {
    raw->clear();
    job.produce(raw);
    int tag = job.result.tag;
    ok = deflater->Deflate(*raw, job.end, &job.result);
    job.result.tag = tag;
  } catch (const std::exception&) {
    ok = false;  // out of memory, or a batch of row records cut short
  }
  // The raw text of a large chunk is not kept between chunks.
  if (raw->capacity() > (size_t(4) << 20)) std::string().swap(*raw);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    job.result.failed = !ok;
    job.produce = nullptr;
    job.done = true;
  }
  m_done.notify_all();
}

void CDeflateWorkers::Work() {
  CDeflater deflater;
  std::string raw;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_queue.empty()) return;
      job = m_queue.front();
      m_queue.pop_front();
    }
    Run(*job, &deflater, &raw);
  }
}

void CDeflateWorkers::RunQueuedHere() {
  std::shared_ptr<Job> job;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty()) return;
    job = m_queue.front();
    m_queue.pop_front();
  }
  if (!m_ownDeflater) m_ownDeflater.reset(new CDeflater());
  Run(*job, m_ownDeflater.get(), &m_ownRaw);
}

void CDeflateWorkers::Submit(Produce produce, ChunkEnd end, int tag) {
  auto job = std::make_shared<Job>();
  job->produce = std::move(produce);
  job->end = end;
  job->result.tag = tag;
  // Threads start with the first chunks, a small workbook needs few; a
  // thread waits harmlessly when the job then fails to queue. One that
  // cannot start (no memory for its stack, a limit on threads) leaves the
  // work to those that run, or to the owner when none does.
  if (m_threads.size() < m_threadCount && m_threads.size() < m_jobs.size() + 1) {
    try {
      m_threads.emplace_back(&CDeflateWorkers::Work, this);
    } catch (const std::system_error&) {
      m_threadCount = m_threads.size();
    }
  }
  // In both queues or in neither: a job that only the owner knows would be
  // waited for forever.
  m_jobs.push_back(job);
  try {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(job);
  } catch (...) {
    m_jobs.pop_back();
    throw;
  }
  m_wake.notify_one();
}

DeflatedChunk* CDeflateWorkers::Oldest(bool wait) {
  if (m_jobs.empty()) return nullptr;
  Job* job = m_jobs.front().get();
  // Without a worker the owner deflates the chunks itself, oldest first.
  if (m_threads.empty()) {
    if (!job->done && !wait) return nullptr;
    while (!job->done) RunQueuedHere();
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!job->done && !wait) return nullptr;
  m_done.wait(lock, [job] { return job->done; });
  return &job->result;
}

void CDeflateWorkers::DropOldest() {
  if (!m_jobs.empty()) m_jobs.pop_front();
}

bool CDeflateWorkers::TakeOldest(DeflatedChunk* out, bool wait) {
  DeflatedChunk* chunk = Oldest(wait);
  if (!chunk) return false;
  *out = std::move(*chunk);
  DropOldest();
  return true;
}

}  // namespace spreadsheet
