// The process-wide set of live owners of worker messages (engines, and later the whiteboard's
// receive streams and the PDF converter). A worker message runs only while its owner is in the
// set; the set's lock is recursive so that a message can hold it across its work, and an owner's
// removal therefore waits for work of that owner already running on the worker.
//
// An address alone does not name an owner for long: a new owner may be built where a dead one
// lay while the dead one's messages still wait. Each registration therefore gets a generation
// that no later registration repeats, and a message names its owner by address and generation.
#pragma once

#include <cstdint>
#include <mutex>

void InitLiveEngineSet();
// Enters owner and returns its generation (the one it already has when it is in the set).
uint64_t RegisterLiveEngine(const void* owner);
void UnregisterLiveEngine(const void* owner);
// Whether owner is in the set with this generation; hold LiveEngineMutex() to keep the answer
// true while acting on it.
bool IsLiveEngine(const void* owner, uint64_t generation);
// Whether owner is in the set under any generation.
bool IsLiveEngine(const void* owner);
size_t LiveEngineCount();

// The lock guarding the set; also taken around the worker's check-and-spawn.
std::recursive_mutex& LiveEngineMutex();
