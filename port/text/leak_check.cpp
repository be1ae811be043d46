// What the leak checker of sanitizer builds is told about the text layer's libraries: fontconfig
// keeps its patterns and caches for the whole process behind offsets instead of pointers, so the
// checker cannot follow them and would report every font lookup as a leak at exit.
#if defined(__SANITIZE_ADDRESS__)
#define PORT_TEXT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PORT_TEXT_LEAK_CHECKED 1
#endif
#endif

#if defined(PORT_TEXT_LEAK_CHECKED)
// Read by the sanitizer runtime at start-up. Only allocations made inside fontconfig are excused;
// anything pango or the engine itself fails to free is still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
