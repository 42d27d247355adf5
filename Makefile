# The README's commands. CMake with Ninja does the work; this file only strings the steps together.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

# Seconds each fuzz target runs: briefly in make test, at length in make fuzz.
FUZZ_TEST_SECONDS ?= 5
FUZZ_SECONDS ?= 300
# The brief run of make test starts every target from one fixed seed, so that a run repeats the last
# one's inputs and a failure there is a fault to fix, not luck; make fuzz explores from a new seed.
FUZZ_TEST_SEED ?= 1

.PHONY: run test bench deps release asan tsan bench-build fuzz-build fuzz-test fuzz clean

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

# The fuzz targets need clang's libFuzzer; scripts/install-deps installs it, so a machine without it is
# broken rather than exempt.
fuzz-build: deps
	@command -v clang++ >/dev/null 2>&1 || { echo "clang++ is missing: the fuzz targets cannot be built (scripts/install-deps installs clang)"; exit 1; }
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUORV_SANITIZE=address,undefined -DQUORV_FUZZ=ON -DBUILD_TESTING=OFF -DQUORV_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets

fuzz-test: fuzz-build
	FUZZ_SEED=$(FUZZ_TEST_SEED) tests/fuzz/run-fuzz build/fuzz $(FUZZ_TEST_SECONDS) $(JOBS)

fuzz: fuzz-build
	tests/fuzz/run-fuzz build/fuzz $(FUZZ_SECONDS) $(JOBS)

# The Release tree builds the tests and the benchmarks; its suite runs too, because an optimised build
# and an allocator that hands a freed block straight back show faults that the sanitizer trees hide.
test: asan tsan release fuzz-build
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest -j $(JOBS) -L threads --output-on-failure
	cd build/release && ctest -j $(JOBS) --output-on-failure
	FUZZ_SEED=$(FUZZ_TEST_SEED) tests/fuzz/run-fuzz build/fuzz $(FUZZ_TEST_SECONDS) $(JOBS)

bench: bench-build
	@set -e; for b in build/release/bin/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; (cd build/release/bin && "./$${b##*/}"); done

clean:
	rm -rf build
