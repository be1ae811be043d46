// The two system rules that choose the drawing technology: IsUniqueCriterion (the one system
// range, 10.13.6 up to 10.14, where the canvas draws without Metal or OpenGL layers and the
// backing scale is taken as 1.0) and HasMetalDevice.
#pragma once

// True exactly from 10.13.6 up to (not including) 10.14. Logs which rule answered; on a matching
// system with no Metal device it logs the count too and still answers true. Every call asks
// again; the Metal devices are counted once per process.
bool IsUniqueCriterion();

// The answer of IsUniqueCriterion asked at most once per process and shared by every caller that
// keeps it (the display scale, the compositor choice, the classic window controller).
bool CachedIsUniqueCriterion();

// True on 10.14 or later without looking at devices; false below 10.13.6; in between, true when
// there is at least one Metal device (counted once per process, apart from IsUniqueCriterion's).
bool HasMetalDevice();

// Tests: forget the cached answer and both device counts.
void ResetPlatformFactsForTesting();
