# Two entry points: `make run` builds the optimised engine and starts it at
# the console; `make test` builds and runs every test, including a sanitizer
# build. Both first install missing Debian packages.
JOBS ?= $(shell nproc)

.PHONY: run test deps release asan clean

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

run: release
	cd build/release && ./torvo -book book.bin

test: release asan
	cd build/release && ctest --output-on-failure -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
