// What the indicator and its manager share inside their own files.
#pragma once

// True on the main thread (or while no main thread is attached); otherwise logs the refusal under
// the caller's name and answers false.
bool WbIndicatorOnMainThread(const char* caller);
