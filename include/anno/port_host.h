/* The platform layer's C interface for hosts. On the platform the host's application loop drains
 * the main queue; here the host attaches the main queue to its main thread once and then runs it.
 * Hosts also choose where log lines go and take PNG snapshots of windows and the screen.
 * These names are fixed: hosts are written against them. */
#ifndef ANNO_PORT_HOST_H
#define ANNO_PORT_HOST_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Binds the main queue to the calling thread. Returns 0. */
int anno_port_attach_main_thread(void);
/* Runs due main-queue work for ms of real time. Returns 0 (1 when no main thread is attached or
 * the caller is not the main thread). */
int anno_port_run_for(int ms);
/* Runs main-queue work until nothing is due: 0 once idle, 1 if work is still pending after max_ms
 * (or when the caller is not the attached main thread). */
int anno_port_run_until_idle(int max_ms);

/* Log levels for the sinks below. */
#define ANNO_PORT_LOG_DEBUG 0
#define ANNO_PORT_LOG_INFO 1
#define ANNO_PORT_LOG_WARNING 2
#define ANNO_PORT_LOG_ERROR 3

/* Where the engine's log lines go: stderr (the default, warnings and up), a file appended to, or
 * memory that the host reads back with anno_port_log_take. Each returns 0, or 1 on failure. */
int anno_port_log_to_stderr(int min_level);
int anno_port_log_to_file(const char* path, int min_level);
int anno_port_log_to_memory(int min_level);
/* Copies the lines kept in memory (one per line, NUL-terminated, truncated to capacity) and
 * empties the memory. Returns the number of bytes the whole text needed, without the NUL. */
size_t anno_port_log_take(char* buffer, size_t capacity);

/* Writes one window as a PNG file at path (replacing it), as the window's backing stores compose
 * it; window number 0 writes the whole main screen with every visible window composited by level.
 * Returns 0, or 1 when there is no such window or the file cannot be written. */
int anno_port_snapshot_png(long window_number, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* ANNO_PORT_HOST_H */
