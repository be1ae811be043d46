/* The platform layer's C interface for hosts. On the platform the host's application loop drains
 * the main queue; here the host attaches the main queue to its main thread once and then runs it.
 * Hosts also choose where log lines go, take PNG snapshots of windows and the screen, inject
 * pointer and key input and find windows by title.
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

/* Pointer input kinds for anno_port_mouse. */
#define ANNO_PORT_MOUSE_MOVE 0
#define ANNO_PORT_MOUSE_LEFT_DOWN 1
#define ANNO_PORT_MOUSE_LEFT_UP 2
#define ANNO_PORT_MOUSE_RIGHT_DOWN 3
#define ANNO_PORT_MOUSE_RIGHT_UP 4
#define ANNO_PORT_MOUSE_DRAG 5 /* the left button if pressed, else the right one if pressed */

/* Injects one pointer event at (x, y) in screen points, y upward from the bottom-left corner of
 * the main screen, routed as the platform routes it. click_count is the event's click count
 * (1 single, 2 the second press of a double click; not negative, ignored for moves and drags);
 * modifiers are the platform's modifier-flag bits (Shift 0x20000, Control 0x40000, Option
 * 0x80000, Command 0x100000). Main thread only. Returns 0 when a view or an event tap received
 * the event, 2 when nothing did, 1 when refused: an unknown kind, a point that is not finite, a
 * negative click count, a drag without a pressed button, or the wrong thread. */
int anno_port_mouse(int kind, double x, double y, int click_count, unsigned modifiers);
/* Touch phases for anno_port_touch. */
#define ANNO_PORT_TOUCH_DOWN 0
#define ANNO_PORT_TOUCH_MOVE 1
#define ANNO_PORT_TOUCH_UP 2

/* Injects one phase of a finger's touch at (x, y) in screen points, y upward from the bottom-left
 * corner of the main screen. pointer_id tells the fingers apart: a touch starts (phase 0) on the
 * view under it, which gets its moves (1) and its end (2) wherever they happen. Touches neither
 * move the pointer nor make a window key. Main thread only. Returns 0 when a view or an event tap
 * received the touch, 2 when nothing did, 1 when refused: an unknown phase, a point that is not
 * finite, a start for a pointer id already down (or with 20 touches down), a move or end for one
 * that is not, or the wrong thread. */
int anno_port_touch(int phase, unsigned pointer_id, double x, double y);
/* Injects a key press (down 1) or release (down 0) with a macOS virtual key code, the UTF-8
 * characters it types ("" for none) and the modifier-flag bits. Results as for anno_port_mouse;
 * 1 also for a null or invalid UTF-8 text or down neither 0 nor 1. */
int anno_port_key(int down, unsigned short mac_key_code, const char* utf8_chars,
                  unsigned modifiers);
/* The window number of the frontmost visible window whose title is exactly title_utf8; 0 when
 * there is none or title_utf8 is null. */
long anno_port_front_window(const char* title_utf8);
/* The window number of the frontmost visible window that contains the screen point (x, y), y
 * upward, as the window server sees it for pointer input: the left and top edges count, the right
 * and bottom edges do not (windows that ignore pointer events count too); 0 when none does or the
 * point is not finite. */
long anno_port_window_at(double x, double y);

/* Opens a shown, opaque host window titled title_utf8 over (x, y, width, height) in screen points,
 * y upward, standing for the meeting client's own window (a participant who does not share the
 * screen sees the shared content there). Returns its content view: the native handle a canvas
 * frame carries (tagAnnoWindow's native_window). Null when refused: a null or invalid title, a
 * frame the window server refuses, or the wrong thread. Main thread only. */
void* anno_port_open_host_view(const char* title_utf8, double x, double y, double width,
                               double height);
/* Makes a host view show the screen area (x, y, width, height), y upward, as it is now: what a
 * meeting client shows of a shared screen when a video frame of it arrives. Call it again for each
 * new frame. Returns 0, or 1 for a view anno_port_open_host_view did not return, an area that is
 * not finite or holds no pixel, no screen, or the wrong thread. Main thread only. */
int anno_port_host_view_show_screen(void* view, double x, double y, double width,
                                    double height);
/* Closes the window of a view anno_port_open_host_view returned. Returns 0, or 1 for a view it
 * did not open (or one already closed), or the wrong thread. Main thread only. */
int anno_port_close_host_view(void* view);

#ifdef __cplusplus
}
#endif

#endif /* ANNO_PORT_HOST_H */
