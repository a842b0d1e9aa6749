# Two entry points: `make run` builds the optimised engine and its book and
# starts it at the console; `make test` builds and runs every test, in the
# optimised build, the address+undefined sanitizer build and (the thread
# tests only) a ThreadSanitizer build, then installs into a scratch
# directory and checks the installation. Both first install missing Debian
# packages. `make fuzz` builds the fuzz targets with clang and runs each for
# FUZZ_SECONDS (FUZZ_JOBS at once).
#
# Installing: `make install` (PREFIX, DESTDIR; BUILD=portable installs the
# portable build), `make uninstall`, `make deb` (a Debian package of the
# portable build), `make portable`. For distributed testing frameworks:
# `make EXE=name [CXX=compiler]` builds the engine alone, without
# installing packages, into the file name.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS = fen_fuzz epd_fuzz book_text_fuzz book_file_fuzz config_fuzz console_fuzz xboard_fuzz
PREFIX ?= /usr/local
DESTDIR ?=
BUILD ?= release
# The processor level of the portable build and of the Debian package.
PORTABLE_ARCH ?= x86-64-v2
EXE ?=

.PHONY: all run test deps release engine portable install uninstall deb openbench install-check asan tsan fuzz clean

all: $(if $(EXE),openbench,engine)

deps:
	@scripts/install-deps.sh

# Plain optimised build for this machine's processor; scripts/build-release.sh
# builds it with a profile its own benchmarks trained instead (TORVO_PROFILE
# is cleared here).
CONFIGURE_RELEASE = cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTORVO_ARCH=native -DTORVO_PROFILE= >/dev/null

release: deps
	$(CONFIGURE_RELEASE)
	cmake --build build/release -j $(JOBS)

# Only what the player needs: the program and its book.
engine: deps
	$(CONFIGURE_RELEASE)
	cmake --build build/release -j $(JOBS) --target torvo torvo_book

# A binary for any processor of PORTABLE_ARCH (x86-64-v2: SSE4.2 and POPCNT).
portable: deps
	cmake -S . -B build/portable -DCMAKE_BUILD_TYPE=Release -DTORVO_ARCH=$(PORTABLE_ARCH) -DTORVO_TESTS=OFF \
	  -DTORVO_PROFILE= >/dev/null
	cmake --build build/portable -j $(JOBS) --target torvo torvo_book

install: $(if $(filter portable,$(BUILD)),portable,engine)
	DESTDIR="$(DESTDIR)" cmake --install build/$(BUILD) --prefix "$(PREFIX)"

# Removes the files that `make install` puts under the same PREFIX and DESTDIR.
uninstall:
	DESTDIR="$(DESTDIR)" scripts/uninstall.sh build/$(BUILD) "$(PREFIX)"

# The Debian package of the portable build, build/torvo_VERSION_amd64.deb.
deb:
	@scripts/install-deps.sh deb
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DTORVO_ARCH=$(PORTABLE_ARCH) -DTORVO_TESTS=OFF \
	  -DTORVO_PROFILE= -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build build/package -j $(JOBS) --target torvo torvo_book
	rm -f build/package/torvo_*.deb
	cd build/package && cpack -G DEB >/dev/null
	rm -f build/torvo_*.deb
	mv build/package/torvo_*.deb build/
	@ls build/torvo_*.deb

# The engine alone for a tester's machine: native, no packages installed, no
# tests; the binary is copied to $(EXE).
openbench:
	@test -n "$(EXE)" || { echo "usage: make EXE=name [CXX=compiler]"; exit 2; }
	cmake -S . -B build/openbench-$(notdir $(CXX)) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(CXX) \
	  -DTORVO_ARCH=native -DTORVO_TESTS=OFF -DTORVO_PROFILE= >/dev/null
	cmake --build build/openbench-$(notdir $(CXX)) -j $(JOBS) --target torvo
	cp build/openbench-$(notdir $(CXX))/torvo "$(EXE)"

asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_SANITIZE=ON -DTORVO_CHECKS=ON >/dev/null
	cmake --build build/asan -j $(JOBS)

# The parallel search's tests alone, under ThreadSanitizer.
tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVO_TSAN=ON >/dev/null
	cmake --build build/tsan -j $(JOBS) --target torvo_thread_tests

run: engine
	cd build/release && ./torvo -book book.bin

# Each run ends with the tests that were skipped and why.
test: release asan tsan
	cd build/release && ctest --output-on-failure -j $(JOBS)
	@scripts/skipped-tests.sh build/release
	cd build/asan && ctest --output-on-failure -j $(JOBS)
	@scripts/skipped-tests.sh build/asan
	cd build/tsan && ctest --output-on-failure -j $(JOBS)
	@scripts/skipped-tests.sh build/tsan
	$(MAKE) install-check

# make install into a scratch directory, the installed files checked by
# build/release/torvo_install_tests, then make uninstall.
install-check:
	JOBS=$(JOBS) tests/install/install_check.sh

fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTORVO_FUZZ=ON -DTORVO_CHECKS=ON -DTORVO_TESTS=OFF >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build
