# Two entry points: `make run` builds the optimised engine and starts it at
# the console; `make test` builds and runs every test, in the optimised
# build, the address+undefined sanitizer build and (the thread tests only) a
# ThreadSanitizer build. Both first install missing Debian packages. `make fuzz` builds the
# fuzz targets with clang and runs each for FUZZ_SECONDS (FUZZ_JOBS at once).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS = fen_fuzz epd_fuzz book_text_fuzz book_file_fuzz config_fuzz console_fuzz xboard_fuzz

.PHONY: run test deps release asan tsan fuzz clean

deps:
	@scripts/install-deps.sh

# Plain optimised build; scripts/build-release.sh builds it with a profile
# its own benchmarks trained instead (TORVO_PROFILE is cleared here).
release: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTORVO_PROFILE= >/dev/null
	cmake --build build/release -j $(JOBS)

asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_SANITIZE=ON -DTORVO_CHECKS=ON >/dev/null
	cmake --build build/asan -j $(JOBS)

# The parallel search's tests alone, under ThreadSanitizer.
tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_TSAN=ON >/dev/null
	cmake --build build/tsan -j $(JOBS) --target torvo_thread_tests

run: release
	cd build/release && ./torvo -book book.bin

test: release asan tsan
	cd build/release && ctest --output-on-failure -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS)
	cd build/tsan && ctest --output-on-failure -j $(JOBS)

fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTORVO_FUZZ=ON -DTORVO_CHECKS=ON -DTORVO_TESTS=OFF >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build
