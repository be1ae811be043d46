# The two set-up commands of the README (demo, test), the sanitizer run CI adds, and benchmarks.
BUILD_DIR ?= build
ASAN_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build demo test test-sanitize test-tsan bench clean sync-fuzz

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	@$(BUILD_DIR)/host/annohost $(BUILD_DIR)/engine/libannoengine.so

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DANNO_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer (build-tsan/). The system's pango, fontconfig and glib are not built for it;
# tests/sanitizers/tsan.supp says which of their reports are suppressed and why.
TSAN_DIR ?= build-tsan
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DANNO_SANITIZE_THREAD=ON \
		-DANNO_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@cd $(TSAN_DIR) && \
		TSAN_OPTIONS="suppressions=$(CURDIR)/tests/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS)

# The whiteboard sync fuzz in full: every mix of operations for seeds 1 to 100 (make test runs
# the first five).
sync-fuzz: build
	@WB_SYNC_FUZZ_SEEDS=100 $(BUILD_DIR)/tests/engine/engine_tests --gtest_filter='WBSyncFuzzTest.*'

bench: build
	@cmake --build $(BUILD_DIR) --target anno_bench anno_parse_memory_bench -j $(JOBS)
	@$(BUILD_DIR)/bench/anno_bench
	@$(BUILD_DIR)/bench/anno_parse_memory_bench

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)

# Each libFuzzer target under fuzz/, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs for FUZZ_SECONDS on a copy of its seed corpus (fuzz/smoke.sh).
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := remote_view_recv rtp_recv wb_message_recv wb_sync_recv

.PHONY: fuzz-smoke
fuzz-smoke: deps
	@cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@fuzz/smoke.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)
