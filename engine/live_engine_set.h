// The process-wide set of live owners of worker messages (engines, and later the whiteboard's
// receive streams and the PDF converter). A worker message runs only while its owner is in the
// set; the set's lock is recursive so that a message can hold it across its work, and an owner's
// removal therefore waits for work of that owner already running on the worker.
#pragma once

#include <mutex>

void InitLiveEngineSet();
void RegisterLiveEngine(const void* owner);
void UnregisterLiveEngine(const void* owner);
// Membership test; hold LiveEngineLock() to keep the answer true while acting on it.
bool IsLiveEngine(const void* owner);
size_t LiveEngineCount();

// The lock guarding the set; also taken around the worker's check-and-spawn.
std::recursive_mutex& LiveEngineMutex();
