/*
 * Keeps the answer count in a relaxed atomic, which orders no other memory between threads, and
 * copies the server name in and out under a mutex.
 */
#include "db/database_activity.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<unsigned long> g_answers{0};
std::mutex g_nameLock;
std::string g_name;
}  // namespace

void NoteDatabaseAnswer() { g_answers.fetch_add(1, std::memory_order_relaxed); }

unsigned long DatabaseAnswerCount() { return g_answers.load(std::memory_order_relaxed); }

void SetDatabaseServerName(const std::string& name) {
  std::lock_guard<std::mutex> hold(g_nameLock);
  g_name = name;
}

std::string DatabaseServerName() {
  std::lock_guard<std::mutex> hold(g_nameLock);
  return g_name;
}
