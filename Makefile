# Two commands: `make demo` builds Quor and runs it on a demo board;
# `make test` builds, checks the includes (tools/includes.sh), runs every
# test, then again under ASan and UBSan, then each fuzz target for a few
# seconds, then checks what `make install` and `make deb` give. `make fuzz` runs the fuzz targets for FUZZ_SECONDS
# each (default 60). `make install` installs under PREFIX (default
# /usr/local), below DESTDIR when set, and `make uninstall` removes it
# again; `make deb` builds the Debian package
# in build-deb. `make windows` cross-builds build-win/quor.exe (x86-64) and
# build-win32/quor.exe (i686); `make test` builds them too and runs their
# tests under wine.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
export LANG := C.UTF-8

.PHONY: all build test fuzz demo bench mutants deps install uninstall deb clean windows

CONFIGURE := cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
CONFIGURE_WINDOWS := cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
CONFIGURE_WINDOWS32 := cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake

all: build

# Every package any target needs; each target below installs only its own set.
deps:
	@bash tools/deps.sh build deb test bench

build:
	@bash tools/deps.sh test
	$(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)

# The Windows programs and the console harness, cross-built for x86-64 and
# for i686 (the 32-bit hosts, where NTVDM runs); their tests run under wine,
# both their own unit tests and, from the Linux build, the end-to-end ones.
windows:
	@bash tools/deps.sh windows
	$(CONFIGURE_WINDOWS) -DBUILD_TESTING=ON
	cmake --build build-win -j $(JOBS)
	$(CONFIGURE_WINDOWS32) -DBUILD_TESTING=ON
	cmake --build build-win32 -j $(JOBS)

# After each ctest, the tests that skipped, each with its reason. First the
# includes: no cycle inside a folder, only the README's arrows between them.
test: build windows
	bash tools/includes.sh
	cd build && ctest --output-on-failure -j $(JOBS)
	@bash tools/skips.sh build
	cd build-win && ctest --output-on-failure -j $(JOBS)
	@bash tools/skips.sh build-win
	cd build-win32 && ctest --output-on-failure -j $(JOBS)
	@bash tools/skips.sh build-win32
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON -DBUILD_TESTING=ON -DQUOR_WINDOWS_TESTS=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@bash tools/skips.sh build-asan
	JOBS=$(JOBS) bash tools/fuzz.sh check
	JOBS=$(JOBS) bash tools/package-check.sh

fuzz:
	@bash tools/deps.sh test
	JOBS=$(JOBS) bash tools/fuzz.sh

# Only what building and running Quor needs: no test libraries.
demo:
	@bash tools/deps.sh build
	$(CONFIGURE) -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS)
	rm -rf build/demo
	build/tests/quor-MakeDemoBoard build/demo
	build/quor build/demo/RG

# The program only, into the build of whatever configuration is there (the
# demo's when there is none); the prefix is what the examples name.
install:
	@bash tools/deps.sh build
	@if [ -f build/CMakeCache.txt ]; then cmake -S . -B build -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null; \
	else $(CONFIGURE) -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)"; fi
	cmake --build build -j $(JOBS) --target quor
	DESTDIR="$(DESTDIR)" cmake --install build

# Exactly what `make install` with the same PREFIX and DESTDIR put there
# (tools/uninstall.sh); the list needs the program built, as the install does.
uninstall:
	@bash tools/deps.sh build
	@if [ ! -f build/CMakeCache.txt ]; then $(CONFIGURE) -DBUILD_TESTING=OFF; fi
	cmake --build build -j $(JOBS) --target quor
	bash tools/uninstall.sh "$(PREFIX)" "$(DESTDIR)"

# Built from a copy of the tree in build-deb, where the package lands, so
# that neither the tree nor its parent directory gains the build's files.
# The tests are not run again: `make test` runs them.
DEB_BUILD_OPTIONS ?= nocheck noautodbgsym parallel=$(JOBS)
deb:
	@bash tools/deps.sh deb
	rm -rf build-deb
	mkdir -p build-deb/quor
	tar --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C build-deb/quor -xf -
	cd build-deb/quor && DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc -b
	lintian --display-info --fail-on error build-deb/quor_*.changes

# Every program's lines whatever an earlier one gave, the Windows build's
# too (they say so where it could not be built); it fails when any line
# failed.
bench:
	@bash tools/deps.sh bench
	$(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build build -j $(JOBS)
	@$(MAKE) --no-print-directory windows || rm -f build-win/quor.exe
	@status=0; \
	for run in build/quor-microbench build/quor-bench "build/quor-windows-bench build-win"; do \
	  echo "$$run"; $$run || status=1; \
	done; \
	exit $$status

# One-line faults put into the write-back, the scan and the file layer, each
# built and run against the tests, each to be caught; not part of `make test`.
mutants:
	@bash tools/deps.sh test
	JOBS=$(JOBS) bash tools/mutants.sh

clean:
	rm -rf build build-asan build-fuzz build-deb build-mutants build-win build-win32
