# The README's commands. CMake with Ninja does the work; this file only strings the steps together.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: run test bench deps release asan tsan bench-build clean

deps:
	@scripts/install-deps

release: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

run: release
	@if [ -x build/release/bin/TarvikApp ]; then \
	  cd build/release/bin && ./TarvikApp; \
	else \
	  echo "TarvikApp is not built yet: the engine library, its tools and data are in build/release/bin,"; \
	  echo "but the application (its window, skin and pages) does not exist yet, so nothing can be started."; \
	fi

asan: deps
	cmake -S . -B build/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQUORV_SANITIZE=address,undefined -DQUORV_BENCH=OFF
	cmake --build build/asan -j $(JOBS)

tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQUORV_SANITIZE=thread -DQUORV_BENCH=OFF
	cmake --build build/tsan -j $(JOBS)

bench-build: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target benchmarks

test: asan tsan bench-build
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest -j $(JOBS) -L threads --output-on-failure

bench: bench-build
	@set -e; for b in build/release/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; (cd build/release/bin && "./$${b##*/}"); done

clean:
	rm -rf build
